#include "server/rest/row_store.h"

#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/storage/database.h"

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString allColumns(const TableSpec &table)
{
    QStringList names;
    for (const ColumnSpec &column : table.columns)
        names.append(quoted(column.name));
    return names.join(QStringLiteral(", "));
}

QString comparison(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Eq: return QStringLiteral(" = ?");
    case FilterOperator::Neq: return QStringLiteral(" <> ?");
    case FilterOperator::Gt: return QStringLiteral(" > ?");
    case FilterOperator::Gte: return QStringLiteral(" >= ?");
    case FilterOperator::Lt: return QStringLiteral(" < ?");
    case FilterOperator::Lte: return QStringLiteral(" <= ?");
    case FilterOperator::IsNull: return QStringLiteral(" IS NULL");
    case FilterOperator::IsNotNull: return QStringLiteral(" IS NOT NULL");
    }
    return {};
}

// " WHERE user_id = ? AND …", appending the bound values.
QString whereClause(const QString &ownerId, const QList<ColumnFilter> &filters, QVariantList &values)
{
    QString sql = QStringLiteral(" WHERE \"user_id\" = ?");
    values.append(ownerId);
    for (const ColumnFilter &filter : filters) {
        sql += QStringLiteral(" AND ") + quoted(filter.column->name) + comparison(filter.op);
        if (filter.op != FilterOperator::IsNull && filter.op != FilterOperator::IsNotNull)
            values.append(filter.value);
    }
    return sql;
}

QList<QJsonObject> rowsToJson(const TableSpec &table, const QList<QVariantList> &rows)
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

QList<QVariantList> runWrite(Database &database, const TableSpec &table, const QString &sql, const QVariantList &values)
{
    try {
        return database.query(sql, values);
    } catch (const SqlFailure &failure) {
        if (failure.isConstraintViolation()) {
            throw RestError(409, QStringLiteral("23505"),
                            QStringLiteral("duplicate key value violates unique constraint \"%1_pkey\"").arg(table.name));
        }
        throw;
    }
}

} // namespace

RowStore::RowStore(Database &database)
    : m_database(database)
{
}

QList<QJsonObject> RowStore::select(const TableSpec &table, const QString &ownerId, const TableQuery &query)
{
    QVariantList values;
    QString sql = QStringLiteral("SELECT ") + allColumns(table) + QStringLiteral(" FROM ") + quoted(table.name)
                  + whereClause(ownerId, query.filters, values);
    if (!query.order.isEmpty()) {
        QStringList terms;
        for (const ColumnOrder &item : query.order) {
            terms.append(quoted(item.column->name) + (item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
                         + (item.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (query.limit || query.offset) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        values.append(query.limit.value_or(-1));
        values.append(query.offset.value_or(0));
    }
    return rowsToJson(table, m_database.query(sql, values));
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
    return rowsToJson(table, runWrite(m_database, table, sql, bound)).first();
}

QList<RowUpdate> RowStore::update(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters,
                                  const ColumnAssignments &values)
{
    TableQuery matching;
    matching.filters = filters;
    const QList<QJsonObject> before = select(table, ownerId, matching);
    if (before.isEmpty())
        return {};

    QStringList assignments;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        assignments.append(quoted(column->name) + QStringLiteral(" = ?"));
        bound.append(value);
    }
    const QString sql = QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ")
                        + assignments.join(QStringLiteral(", ")) + whereClause(ownerId, filters, bound)
                        + QStringLiteral(" RETURNING ") + allColumns(table);
    const QList<QJsonObject> after = rowsToJson(table, runWrite(m_database, table, sql, bound));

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
    const QList<ColumnFilter> byId{{table.column(TableCatalog::idColumn), FilterOperator::Eq, id}};
    TableQuery matching;
    matching.filters = byId;
    const QList<QJsonObject> before = select(table, ownerId, matching);
    QVariantList bound{delta};
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %2 + ?").arg(quoted(table.name), quoted(column.name))
                        + whereClause(ownerId, byId, bound) + QStringLiteral(" RETURNING ") + allColumns(table);
    const QList<QJsonObject> after = rowsToJson(table, m_database.query(sql, bound));
    if (before.isEmpty() || after.isEmpty())
        return {};
    return {before.first(), after.first()};
}

QList<QJsonObject> RowStore::remove(const TableSpec &table, const QString &ownerId, const QList<ColumnFilter> &filters)
{
    QVariantList bound;
    const QString sql = QStringLiteral("DELETE FROM ") + quoted(table.name) + whereClause(ownerId, filters, bound)
                        + QStringLiteral(" RETURNING ") + allColumns(table);
    return rowsToJson(table, m_database.query(sql, bound));
}

QJsonObject projectRow(const QJsonObject &row, const QList<const ColumnSpec *> &columns)
{
    QJsonObject projected;
    for (const ColumnSpec *column : columns)
        projected.insert(column->name, row.value(column->name));
    return projected;
}
