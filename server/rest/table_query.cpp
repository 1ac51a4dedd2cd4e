#include "server/rest/table_query.h"

#include "server/http/incoming_request.h"
#include "server/rest/filter_parser.h"
#include "server/rest/query_names.h"
#include "server/rest/rest_error.h"

namespace {

const ColumnSpec &columnOf(const TableSpec &table, const QString &name)
{
    const ColumnSpec *column = table.column(name);
    if (!column)
        throw RestError::unknownColumn(table.name, name);
    return *column;
}

// The parts of a comma-separated list, ignoring commas inside quotes and parentheses.
QStringList topLevelParts(const QString &text)
{
    QStringList parts;
    QString part;
    int depth = 0;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < text.size()) {
            part += c;
            part += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (!inQuotes && c == QLatin1Char('('))
            ++depth;
        else if (!inQuotes && c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0 && !inQuotes) {
            parts.append(part.trimmed());
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part.trimmed());
    return parts;
}

// A name the client gave for a reply key or a column: plain or double-quoted.
std::optional<QString> nameIn(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    if (QueryNames::isIdentifier(text))
        return text;
    return std::nullopt;
}

QList<SelectedColumn> parseSelect(const TableSpec &table, const QString &text, const QueryLimits &limits)
{
    const QString what = QStringLiteral("select parameter");
    const QStringList items = topLevelParts(text);
    if (items.size() > limits.maxSelectItems)
        throw RestError::tooComplex(QStringLiteral("items in select"), limits.maxSelectItems);
    QList<SelectedColumn> selected;
    for (const QString &item : items) {
        if (item == QLatin1String("*")) {
            for (const ColumnSpec &column : table.columns)
                selected.append({column.name, &column});
            continue;
        }
        if (item.contains(QLatin1Char('(')) || item.startsWith(QLatin1String("...")))
            throw RestError::parse(
                what, text,
                QStringLiteral("embedding other tables and aggregate functions are not supported (%1)").arg(item));
        if (item.contains(QLatin1String("::")))
            throw RestError::parse(what, text, QStringLiteral("casts (::) are not supported (%1)").arg(item));
        if (item.contains(QLatin1String("->")))
            throw RestError::parse(
                what, text,
                QStringLiteral("JSON paths (-> and ->>) are not supported: no column holds JSON (%1)").arg(item));

        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        const std::optional<QString> key = nameIn(colon < 0 ? item : item.left(colon));
        const std::optional<QString> name = nameIn(colon < 0 ? item : item.mid(colon + 1));
        if (!key || !name)
            throw RestError::parse(what, text);
        selected.append({*key, &columnOf(table, *name)});
    }
    return selected;
}

QList<ColumnOrder> parseOrder(const TableSpec &table, const QString &text, const QueryLimits &limits)
{
    const QString what = QStringLiteral("order");
    const QStringList terms = topLevelParts(text);
    if (terms.size() > limits.maxOrderTerms)
        throw RestError::tooComplex(QStringLiteral("terms in order"), limits.maxOrderTerms);
    QList<ColumnOrder> order;
    for (const QString &term : terms) {
        // A quoted name may hold dots; the modifiers follow its closing quote.
        const qsizetype nameEnd =
            term.startsWith(QLatin1Char('"')) ? term.indexOf(QLatin1Char('"'), 1) + 1 : term.indexOf(QLatin1Char('.'));
        const QString field = nameEnd <= 0 ? term : term.left(nameEnd);
        const QString modifiers = nameEnd <= 0 ? QString() : term.mid(nameEnd);
        if (field.contains(QLatin1String("->")))
            throw RestError::parse(what, text,
                                   QStringLiteral("JSON paths (-> and ->>) are not supported: no column holds JSON"));
        const std::optional<QString> name = nameIn(field);
        if (!name)
            throw RestError::parse(what, text);
        ColumnOrder item{&columnOf(table, *name)};
        bool directionSeen = false;
        bool nullsSeen = false;
        if (!modifiers.isEmpty() && !modifiers.startsWith(QLatin1Char('.')))
            throw RestError::parse(what, text);
        const QStringList words = modifiers.isEmpty() ? QStringList() : modifiers.mid(1).split(QLatin1Char('.'));
        for (const QString &word : words) {
            if (!directionSeen && !nullsSeen && (word == QLatin1String("asc") || word == QLatin1String("desc"))) {
                item.descending = word == QLatin1String("desc");
                directionSeen = true;
            } else if (!nullsSeen && (word == QLatin1String("nullsfirst") || word == QLatin1String("nullslast"))) {
                item.nullsFirst = word == QLatin1String("nullsfirst");
                nullsSeen = true;
            } else {
                throw RestError::parse(
                    what, text, QStringLiteral("unexpected \"%1\"; use asc, desc, nullsfirst or nullslast").arg(word));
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

QList<const ColumnSpec *> parseColumnList(const TableSpec &table, const QString &text, bool bodyColumns)
{
    QList<const ColumnSpec *> columns;
    for (const QString &part : topLevelParts(text)) {
        const QString name = nameIn(part).value_or(part);
        const ColumnSpec *column = table.column(name);
        if (!column)
            throw bodyColumns ? RestError::unknownBodyColumn(table.name, name)
                              : RestError::unknownColumn(table.name, name);
        if (!columns.contains(column))
            columns.append(column);
    }
    return columns;
}

} // namespace

TableQuery TableQuery::parse(const TableSpec &table, const QByteArray &rawQuery, const QueryLimits &limits)
{
    TableQuery parsed;
    FilterParser filters(table, limits);
    for (const auto &[key, value] : decodeQueryItems(rawQuery)) {
        if (key == QLatin1String("select"))
            parsed.selected = parseSelect(table, value, limits);
        else if (key == QLatin1String("order"))
            parsed.order = parseOrder(table, value, limits);
        else if (key == QLatin1String("limit"))
            parsed.limit = parseCount(QStringLiteral("limit parameter"), value);
        else if (key == QLatin1String("offset"))
            parsed.offset = parseCount(QStringLiteral("offset parameter"), value);
        else if (key == QLatin1String("columns"))
            parsed.bodyColumns = parseColumnList(table, value, true);
        else if (key == QLatin1String("on_conflict"))
            parsed.onConflict = parseColumnList(table, value, false);
        else if (FilterParser::isLogicKey(key))
            parsed.filter.require(filters.parseLogicTree(key, value));
        else if (key != QLatin1String("apikey"))
            parsed.filter.require(filters.parseColumnFilter(key, value));
    }
    if (parsed.selected.isEmpty()) {
        for (const ColumnSpec &column : table.columns)
            parsed.selected.append({column.name, &column});
    }
    return parsed;
}
