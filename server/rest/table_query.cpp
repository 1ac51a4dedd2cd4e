#include "server/rest/table_query.h"

#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"

#include <QRegularExpression>

namespace {

bool isPlainName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

const ColumnSpec &columnOf(const TableSpec &table, const QString &name)
{
    const ColumnSpec *column = table.column(name);
    if (!column)
        throw RestError::unknownColumn(table.name, name);
    return *column;
}

QList<const ColumnSpec *> parseSelect(const TableSpec &table, const QString &text)
{
    QList<const ColumnSpec *> selected;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name == QStringLiteral("*")) {
            for (const ColumnSpec &column : table.columns)
                selected.append(&column);
            continue;
        }
        // Aliases, casts and embedded resources are not served.
        if (!isPlainName(name))
            throw RestError::parse(QStringLiteral("select parameter"), text);
        selected.append(&columnOf(table, name));
    }
    return selected;
}

QList<ColumnOrder> parseOrder(const TableSpec &table, const QString &text)
{
    QList<ColumnOrder> order;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList pieces = part.trimmed().split(QLatin1Char('.'));
        if (pieces.size() > 3 || !isPlainName(pieces.first()))
            throw RestError::parse(QStringLiteral("order"), text);
        ColumnOrder item{&columnOf(table, pieces.first())};
        bool directionSeen = false;
        bool nullsSeen = false;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString &word = pieces.at(i);
            if (!directionSeen && !nullsSeen && (word == QStringLiteral("asc") || word == QStringLiteral("desc"))) {
                item.descending = word == QStringLiteral("desc");
                directionSeen = true;
            } else if (!nullsSeen && (word == QStringLiteral("nullsfirst") || word == QStringLiteral("nullslast"))) {
                item.nullsFirst = word == QStringLiteral("nullsfirst");
                nullsSeen = true;
            } else {
                throw RestError::parse(QStringLiteral("order"), text);
            }
        }
        // PostgreSQL puts nulls last when ascending and first when descending.
        if (!nullsSeen)
            item.nullsFirst = item.descending;
        order.append(item);
    }
    return order;
}

qint64 parseCount(const QString &what, const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw RestError::parse(what, text);
    return value;
}

ColumnFilter parseFilter(const TableSpec &table, const QString &name, const QString &text)
{
    if (!isPlainName(name))
        throw RestError::unknownColumn(table.name, name);
    const ColumnSpec &column = columnOf(table, name);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        throw RestError::parse(QStringLiteral("filter"), text, QStringLiteral("expected an operator and a value, as in eq.1"));
    const QString op = text.left(dot);
    const QString value = text.mid(dot + 1);

    static const QList<std::pair<QString, FilterOperator>> comparisons = {
        {QStringLiteral("eq"), FilterOperator::Eq},   {QStringLiteral("neq"), FilterOperator::Neq},
        {QStringLiteral("gt"), FilterOperator::Gt},   {QStringLiteral("gte"), FilterOperator::Gte},
        {QStringLiteral("lt"), FilterOperator::Lt},   {QStringLiteral("lte"), FilterOperator::Lte},
    };
    for (const auto &[word, filterOperator] : comparisons) {
        if (op == word)
            return ColumnFilter{&column, filterOperator, ColumnValues::fromText(column, value)};
    }
    if (op == QStringLiteral("is")) {
        if (value == QStringLiteral("null"))
            return ColumnFilter{&column, FilterOperator::IsNull, {}};
        if (value == QStringLiteral("not_null"))
            return ColumnFilter{&column, FilterOperator::IsNotNull, {}};
    }
    throw RestError::parse(QStringLiteral("filter"), text, QStringLiteral("unsupported operator or value"));
}

QList<const ColumnSpec *> parseBodyColumns(const TableSpec &table, const QString &text)
{
    QList<const ColumnSpec *> columns;
    for (const QString &part : text.split(QLatin1Char(','))) {
        QString name = part.trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const ColumnSpec *column = table.column(name);
        if (!column)
            throw RestError::unknownBodyColumn(table.name, name);
        columns.append(column);
    }
    return columns;
}

} // namespace

TableQuery TableQuery::parse(const TableSpec &table, const QUrlQuery &query)
{
    TableQuery parsed;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("select"))
            parsed.selected = parseSelect(table, value);
        else if (key == QStringLiteral("order"))
            parsed.order = parseOrder(table, value);
        else if (key == QStringLiteral("limit"))
            parsed.limit = parseCount(QStringLiteral("limit parameter"), value);
        else if (key == QStringLiteral("offset"))
            parsed.offset = parseCount(QStringLiteral("offset parameter"), value);
        else if (key == QStringLiteral("columns"))
            parsed.bodyColumns = parseBodyColumns(table, value);
        else if (key != QStringLiteral("apikey"))
            parsed.filters.append(parseFilter(table, key, value));
    }
    if (parsed.selected.isEmpty()) {
        for (const ColumnSpec &column : table.columns)
            parsed.selected.append(&column);
    }
    return parsed;
}
