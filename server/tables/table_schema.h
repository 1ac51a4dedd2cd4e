#pragma once

#include <QList>
#include <QString>

// The kinds of column the tables use, named as PostgreSQL names them in error texts.
enum class ColumnKind
{
    BigInt, // ids and references
    Double, // amounts
    Text,
    Timestamp, // `timestamp without time zone`, stored as canonical text
    Uuid, // the owner column
};

// What a column holds when an insert leaves it out.
enum class ColumnDefault
{
    None, // NULL when nullable, otherwise the insert fails
    Zero,
    CurrencyCny, // "CNY"
};

struct ColumnSpec
{
    QString name;
    ColumnKind kind;
    bool nullable = false;
    ColumnDefault fallback = ColumnDefault::None;
    // The table whose `id` this column names among the same owner's rows: a written value
    // must name an existing row there, and deleting that row deletes this one.
    QString references;
};

// One table served under /rest/v1. Column names in SQL only ever come from here.
struct TableSpec
{
    QString name;
    QList<ColumnSpec> columns; // in table order: id first, user_id second

    const ColumnSpec *column(const QString &columnName) const;
};

namespace TableCatalog {

const QList<TableSpec> &tables();
const TableSpec *find(const QString &tableName);

inline const QString idColumn = QStringLiteral("id");
inline const QString ownerColumn = QStringLiteral("user_id");

} // namespace TableCatalog

// PostgreSQL's name of a kind ("bigint", "double precision", …) for error texts.
QString postgresTypeName(ColumnKind kind);
