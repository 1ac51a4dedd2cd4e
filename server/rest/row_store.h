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

// The SQL of the table requests. Every statement is limited to one owner's rows; column
// names come only from the table's column list and values are always bound. Rows come back whole
// (all columns), as the change feed needs them.
class RowStore
{
public:
    explicit RowStore(Database &database);

    QList<QJsonObject> select(const TableSpec &table, const QString &ownerId, const TableQuery &query);
    QJsonObject insert(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values);
    QList<RowUpdate> update(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters,
                            const ColumnAssignments &values);
    // Adds `delta` to one row's column in a single UPDATE, so concurrent adjustments add up.
    RowUpdate increment(const TableSpec &table, const QString &ownerId, qint64 id, const ColumnSpec &column,
                        const QVariant &delta);
    QList<QJsonObject> remove(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters);

private:
    Database &m_database;
};

// The named columns of a whole row, in the given order.
QJsonObject projectRow(const QJsonObject &row, const QList<const ColumnSpec *> &columns);
