#pragma once

#include "server/rest/filter_tree.h"

#include <QString>
#include <QVariantList>

// SQLite text of a filter tree. Column names come from the table's declaration (quoted), and
// every value becomes a `?` whose value is appended to `values` in order.
namespace FilterSql {

// Appends " AND <condition>" for each part of a top-level AND and a parenthesised
// " AND (…)" for anything else; nothing for an empty tree.
void appendConditions(const FilterNode &filter, QString &sql, QVariantList &values);

// The condition alone, e.g. `("amount" >= ? OR "category" IS NULL)`; "1" for an empty tree.
QString condition(const FilterNode &filter, QVariantList &values);

// A PostgreSQL LIKE pattern (`%`, `_`, `\` escapes) as an SQLite GLOB pattern, which matches
// case-sensitively as LIKE does in PostgreSQL.
QString likeToGlob(const QString &pattern);

} // namespace FilterSql
