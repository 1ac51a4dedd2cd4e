#include "server/rest/row_store.h"

#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/rest/table_sql.h"
#include "server/storage/database.h"

#include <cmath>

namespace {

using TableSql::allColumns;
using TableSql::quoted;
using TableSql::whereClause;

QList<QVariantList> runWrite(Database &database, const TableSpec &table, const QString &sql, const QVariantList &values)
{
    try {
        return database.query(sql, values);
    } catch (const SqlFailure &failure) {
        if (failure.isConstraintViolation()) {
            throw RestError(
                409, QStringLiteral("23505"),
                QStringLiteral("duplicate key value violates unique constraint \"%1_pkey\"").arg(table.name));
        }
        throw;
    }
}

} // namespace

QList<QJsonObject> wholeRowsToJson(const TableSpec &table, const QList<QVariantList> &rows)
{
    QList<QJsonObject> result;
    result.reserve(rows.size());
    for (const QVariantList &row : rows) {
        QJsonObject json;
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            json.insert(table.columns.at(i).name, ColumnValues::toJson(table.columns.at(i), row.at(i)));
        result.append(json);
    }
    return result;
}

RowStore::RowStore(Database &database)
    : m_database(database)
{}

QList<QJsonObject> RowStore::select(const TableSpec &table, const QString &ownerId, const TableQuery &query)
{
    return wholeRowsToJson(table, selectValues(table, ownerId, query));
}

QList<QVariantList> RowStore::selectValues(const TableSpec &table, const QString &ownerId, const TableQuery &query)
{
    const SqlStatement statement = TableSql::select(table, ownerId, query);
    return m_database.query(statement.sql, statement.values);
}

qint64 RowStore::count(const TableSpec &table, const QString &ownerId, const FilterNode &filter)
{
    const SqlStatement statement = TableSql::count(table, ownerId, filter);
    return m_database.query(statement.sql, statement.values).value(0).value(0).toLongLong();
}

QJsonObject RowStore::insert(const TableSpec &table, const QString &ownerId, const ColumnAssignments &values)
{
    QStringList names{quoted(TableCatalog::ownerColumn)};
    QStringList placeholders{QStringLiteral("?")};
    QVariantList bound{ownerId};
    for (const auto &[column, value] : values) {
        names.append(quoted(column->name));
        placeholders.append(QStringLiteral("?"));
        bound.append(value);
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                            .arg(quoted(table.name), names.join(QStringLiteral(", ")),
                                 placeholders.join(QStringLiteral(", ")), allColumns(table));
    return wholeRowsToJson(table, runWrite(m_database, table, sql, bound)).first();
}

QList<RowUpdate> RowStore::update(const TableSpec &table, const QString &ownerId, const FilterNode &filter,
                                  const ColumnAssignments &values)
{
    TableQuery matching;
    matching.filter = filter;
    const QList<QJsonObject> before = select(table, ownerId, matching);
    if (before.isEmpty())
        return {};

    QStringList assignments;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        assignments.append(quoted(column->name) + QStringLiteral(" = ?"));
        bound.append(value);
    }
    const QString sql = QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ") +
        assignments.join(QStringLiteral(", ")) + whereClause(ownerId, filter, bound) + QStringLiteral(" RETURNING ") +
        allColumns(table);
    const QList<QJsonObject> after = wholeRowsToJson(table, runWrite(m_database, table, sql, bound));

    // Pair each new row with its old one by id. An update that sets the id itself can only
    // succeed on a single row (ids are unique), so then the one old row is its pair.
    QHash<qint64, QJsonObject> beforeById;
    for (const QJsonObject &row : before)
        beforeById.insert(row.value(TableCatalog::idColumn).toInteger(), row);
    QList<RowUpdate> updates;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const qint64 id = after.at(i).value(TableCatalog::idColumn).toInteger();
        updates.append({beforeById.value(id, before.value(i)), after.at(i)});
    }
    return updates;
}

RowUpdate RowStore::increment(const TableSpec &table, const QString &ownerId, qint64 id, const ColumnSpec &column,
                              const QVariant &delta)
{
    FilterNode byId;
    byId.require(FilterNode::equals(table.column(TableCatalog::idColumn), id));
    TableQuery matching;
    matching.filter = byId;
    const QList<QJsonObject> before = select(table, ownerId, matching);
    QVariantList bound{delta};
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %2 + ?").arg(quoted(table.name), quoted(column.name)) +
        whereClause(ownerId, byId, bound) + QStringLiteral(" RETURNING ") + allColumns(table);
    const QList<QVariantList> changed = m_database.query(sql, bound);
    if (before.isEmpty() || changed.isEmpty())
        return {};
    // SQLite stores an overflowing sum as infinity; PostgreSQL refuses it. The caller's
    // transaction is rolled back by the exception, so nothing is stored.
    const int columnIndex = int(&column - table.columns.constData());
    if (!std::isfinite(changed.first().at(columnIndex).toDouble()))
        throw RestError(400, QStringLiteral("22003"), QStringLiteral("value out of range: overflow"));
    return {before.first(), wholeRowsToJson(table, changed).first()};
}

QList<QJsonObject> RowStore::remove(const TableSpec &table, const QString &ownerId, const FilterNode &filter)
{
    QVariantList bound;
    const QString sql = QStringLiteral("DELETE FROM ") + quoted(table.name) + whereClause(ownerId, filter, bound) +
        QStringLiteral(" RETURNING ") + allColumns(table);
    return wholeRowsToJson(table, m_database.query(sql, bound));
}

QJsonObject projectRow(const QJsonObject &row, const QList<SelectedColumn> &columns)
{
    QJsonObject projected;
    for (const SelectedColumn &selected : columns)
        projected.insert(selected.key, row.value(selected.column->name));
    return projected;
}
