#pragma once

#include "server/tables/table_schema.h"

#include <QList>
#include <QUrlQuery>
#include <QVariant>

#include <optional>

enum class FilterOperator { Eq, Neq, Gt, Gte, Lt, Lte, IsNull, IsNotNull };

struct ColumnFilter
{
    const ColumnSpec *column = nullptr;
    FilterOperator op = FilterOperator::Eq;
    QVariant value; // already converted to the column's kind
};

struct ColumnOrder
{
    const ColumnSpec *column = nullptr;
    bool descending = false;
    bool nullsFirst = false;
};

// The URL query of a table request, checked against the table: every column named in it
// exists, every filter value has the column's kind.
struct TableQuery
{
    QList<const ColumnSpec *> selected; // `select=`; all columns when absent or "*"
    QList<ColumnFilter> filters;        // `col=op.value`, all of which must hold
    QList<ColumnOrder> order;           // `order=col.desc.nullslast,…`
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QList<const ColumnSpec *> bodyColumns; // `columns=` of an insert; empty: the body's keys

    // Parses PostgREST's query syntax; throws RestError (PGRST100, 42703, 22P02, …).
    static TableQuery parse(const TableSpec &table, const QUrlQuery &query);
};
