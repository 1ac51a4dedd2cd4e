#pragma once

#include "server/rest/table_query.h"

#include <QJsonObject>
#include <QList>
#include <QPair>

class Database;

// Column values to write, already converted to the columns' kinds.
using ColumnAssignments = QList<QPair<const ColumnSpec *, QVariant>>;

struct RowUpdate
{
    QJsonObject before;
    QJsonObject after;
};

// Runs the SQL of the table requests (TableSql). Every statement is limited to one owner's rows.
// Rows come back whole (all columns), as the change feed needs them.
class RowStore
{
public:
    explicit RowStore(Database &database);

    QList<QJsonObject> select(const TableSpec &table, const QString &ownerId, const TableQuery &query);
    // The same rows as SQLite returns them: every column of the table, in table order.
    QList<QVariantList> selectValues(const TableSpec &table, const QString &ownerId, const TableQuery &query);
    qint64 count(const TableSpec &table, const QString &ownerId, const FilterNode &filter);
    QJsonObject insert(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values);
    QList<RowUpdate> update(const TableSpec &table, const QString &ownerId, const FilterNode &filter,
                            const ColumnAssignments &values);
    // Adds `delta` to one row's column in a single UPDATE, so concurrent adjustments add up.
    // A sum past the range of a double is refused (22003), as PostgreSQL refuses it.
    RowUpdate increment(const TableSpec &table, const QString &ownerId, qint64 id, const ColumnSpec &column,
                        const QVariant &delta);
    QList<QJsonObject> remove(const TableSpec &table, const QString &ownerId, const FilterNode &filter);

private:
    Database &m_database;
};

// Whole rows as SQLite returns them (all columns, in table order) as JSON objects.
QList<QJsonObject> wholeRowsToJson(const TableSpec &table, const QList<QVariantList> &rows);

// The selected columns of a whole row, under the keys the client asked for.
QJsonObject projectRow(const QJsonObject &row, const QList<SelectedColumn> &columns);
