#pragma once

#include "server/rest/filter_tree.h"
#include "server/rest/query_limits.h"
#include "server/tables/table_schema.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A column of the reply: the table's column under the key the client asked for
// (`select=cat:category` gives the key "cat").
struct SelectedColumn
{
    QString key;
    const ColumnSpec *column = nullptr;
};

struct ColumnOrder
{
    const ColumnSpec *column = nullptr;
    bool descending = false;
    bool nullsFirst = false;
};

// The URL query of a table request, checked against the table: every column named in it
// exists, every filter value has the column's kind. Nothing of it is SQL text.
struct TableQuery
{
    QList<SelectedColumn> selected; // `select=`; all columns when absent or "*"
    FilterNode filter; // every filter item, all of which must hold
    QList<ColumnOrder> order; // `order=col.desc.nullslast,…`
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QList<const ColumnSpec *> bodyColumns; // `columns=` of an insert; empty: the body's keys
    QList<const ColumnSpec *> onConflict; // `on_conflict=` of an upsert; empty: the primary key

    // Parses PostgREST's query syntax from the raw query of the URL (`+` is a space, as
    // URLSearchParams writes it). Throws RestError (PGRST100, 42703, 22P02, 54001, …).
    static TableQuery parse(const TableSpec &table, const QByteArray &rawQuery, const QueryLimits &limits = {});
};
