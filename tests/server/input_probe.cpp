/*
 * Runs one query string and one JSON body through query parsing and value conversion for each
 * table in the catalogue. The query is parsed once per table; then the body is broken into loose
 * values and each one is tried against every column. The first problem found is returned as text
 * and ends the run. Only RestError is caught, so any other exception reaches the caller.
 */
#include "input_probe.h"

#include "server/rest/column_values.h"
#include "server/rest/rest_error.h"
#include "server/rest/table_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString checkError(const RestError &error, const QString &what)
{
    if (error.status() != 400 || error.code().isEmpty() || error.message().isEmpty())
        return QStringLiteral("%1 gave %2 %3 \"%4\"").arg(what).arg(error.status()).arg(error.code(), error.message());
    return {};
}

QString probeValue(const QJsonValue &value)
{
    for (const TableSpec &table : TableCatalog::tables()) {
        for (const ColumnSpec &column : table.columns) {
            try {
                const QVariant converted = ColumnValues::fromJson(column, value);
                // The result is dropped: the call is there to see whether a value that converts
                // from JSON also converts back without an unexpected exception.
                ColumnValues::toJson(column, converted);
            } catch (const RestError &error) {
                const QString problem =
                    checkError(error, QStringLiteral("value for %1.%2").arg(table.name, column.name));
                if (!problem.isEmpty())
                    return problem;
            }
        }
    }
    return {};
}

} // namespace

QString probeTableInput(const QByteArray &query, const QByteArray &body)
{
    for (const TableSpec &table : TableCatalog::tables()) {
        try {
            const TableQuery parsed = TableQuery::parse(table, query);
            if (parsed.selected.isEmpty())
                return QStringLiteral("query of %1 selected no column").arg(table.name);
        } catch (const RestError &error) {
            const QString problem = checkError(error, QStringLiteral("query of %1").arg(table.name));
            if (!problem.isEmpty())
                return problem;
        }
    }

    const QJsonDocument document = QJsonDocument::fromJson(body);
    QList<QJsonValue> values;
    // Invalid JSON gives a null document, which is neither object nor array, so no value is tried.
    if (document.isObject()) {
        for (const QJsonValue &value : document.object())
            values.append(value);
    } else if (document.isArray()) {
        for (const QJsonValue &item : document.array()) {
            values.append(item);
            // toObject() is empty for an item that is no object, so a body like [5,{"a":1}] yields
            // the values 5, the object and 1.
            for (const QJsonValue &value : item.toObject())
                values.append(value);
        }
    }
    for (const QJsonValue &value : values) {
        const QString problem = probeValue(value);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}
