#include "server/realtime/change_event_data.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace {

// Column types named as PostgreSQL would, guessed from the JSON value. Clients use them only to
// turn texts into numbers, booleans or objects; the values here already have their JSON type.
QString columnType(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        return number == std::trunc(number) ? QStringLiteral("int8") : QStringLiteral("float8");
    }
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Object:
    case QJsonValue::Array: return QStringLiteral("jsonb");
    default: return QStringLiteral("text");
    }
}

QJsonArray columnsOf(const QJsonObject &row)
{
    QJsonArray columns;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        columns.append(QJsonObject{{QLatin1String("name"), it.key()}, {QLatin1String("type"), columnType(it.value())}});
    return columns;
}

} // namespace

QJsonObject changeEventData(const RowChange &change)
{
    const bool isDelete = change.type == QLatin1String("DELETE");
    return QJsonObject{
        {QLatin1String("schema"), QStringLiteral("public")},
        {QLatin1String("table"), change.table},
        {QLatin1String("commit_timestamp"), change.commitTimestamp},
        {QLatin1String("type"), change.type},
        {QLatin1String("record"), change.record},
        {QLatin1String("old_record"), change.oldRecord},
        {QLatin1String("columns"), columnsOf(isDelete ? change.oldRecord : change.record)},
        {QLatin1String("errors"), QJsonValue::Null},
    };
}
