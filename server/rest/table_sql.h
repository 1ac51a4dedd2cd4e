#pragma once

#include "server/rest/table_query.h"

#include <QString>
#include <QVariantList>

// One SQL statement with its bound values.
struct SqlStatement
{
    QString sql;
    QVariantList values;
};

// The SQL of table requests. Every statement is limited to one owner's rows; column names
// come only from the table's declaration and every value a request gives is bound.
namespace TableSql {

QString quoted(const QString &name);
// `"id", "user_id", …`: every column in table order, as rows are read back.
QString allColumns(const TableSpec &table);
// ` WHERE "user_id" = ? AND …`, appending the bound values.
QString whereClause(const QString &ownerId, const FilterNode &filter, QVariantList &values);

// All columns of the matching rows in the query's order, limit and offset.
SqlStatement select(const TableSpec &table, const QString &ownerId, const TableQuery &query);
// The number of matching rows, ignoring order, limit and offset.
SqlStatement count(const TableSpec &table, const QString &ownerId, const FilterNode &filter);

} // namespace TableSql
