#include "server/rest/table_sql.h"

#include "server/rest/filter_sql.h"

namespace TableSql {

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

QString whereClause(const QString &ownerId, const FilterNode &filter, QVariantList &values)
{
    QString sql = QStringLiteral(" WHERE \"user_id\" = ?");
    values.append(ownerId);
    FilterSql::appendConditions(filter, sql, values);
    return sql;
}

SqlStatement select(const TableSpec &table, const QString &ownerId, const TableQuery &query)
{
    SqlStatement statement;
    statement.sql = QStringLiteral("SELECT ") + allColumns(table) + QStringLiteral(" FROM ") + quoted(table.name) +
        whereClause(ownerId, query.filter, statement.values);
    if (!query.order.isEmpty()) {
        QStringList terms;
        for (const ColumnOrder &item : query.order) {
            terms.append(quoted(item.column->name) +
                         (item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
                         (item.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
        }
        statement.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (query.limit || query.offset) {
        statement.sql += QStringLiteral(" LIMIT ? OFFSET ?");
        statement.values.append(query.limit.value_or(-1));
        statement.values.append(query.offset.value_or(0));
    }
    return statement;
}

SqlStatement count(const TableSpec &table, const QString &ownerId, const FilterNode &filter)
{
    SqlStatement statement;
    statement.sql =
        QStringLiteral("SELECT count(*) FROM ") + quoted(table.name) + whereClause(ownerId, filter, statement.values);
    return statement;
}

} // namespace TableSql
