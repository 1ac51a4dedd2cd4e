#include "server/realtime/change_event_data.h"

#include "server/tables/table_schema.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// PostgreSQL's short type names, as Realtime lists a table's columns.
QString columnType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::BigInt:
        return QStringLiteral("int8");
    case ColumnKind::Double:
        return QStringLiteral("float8");
    case ColumnKind::Text:
        return QStringLiteral("text");
    case ColumnKind::Timestamp:
        return QStringLiteral("timestamp");
    case ColumnKind::Uuid:
        return QStringLiteral("uuid");
    }
    return {};
}

QJsonArray columnsOf(const QString &tableName)
{
    QJsonArray columns;
    if (const TableSpec *table = TableCatalog::find(tableName)) {
        for (const ColumnSpec &column : table->columns)
            columns.append(
                QJsonObject{{QLatin1String("name"), column.name}, {QLatin1String("type"), columnType(column.kind)}});
    }
    return columns;
}

} // namespace

QJsonObject changeEventData(const RowChange &change)
{
    QJsonObject data{
        {QLatin1String("schema"), QStringLiteral("public")},         {QLatin1String("table"), change.table},
        {QLatin1String("commit_timestamp"), change.commitTimestamp}, {QLatin1String("type"), change.type},
        {QLatin1String("columns"), columnsOf(change.table)},         {QLatin1String("errors"), QJsonValue::Null},
    };
    // As Supabase sends it for tables with the default replica identity (the primary key): the
    // new row of an insert or update, no old row of an update, only the key of a deleted row.
    const bool deleted = change.type == QLatin1String("DELETE");
    data.insert(QLatin1String("record"), deleted ? QJsonObject() : change.record);
    data.insert(QLatin1String("old_record"),
                deleted ? QJsonObject{{TableCatalog::idColumn, change.oldRecord.value(TableCatalog::idColumn)}}
                        : QJsonObject());
    return data;
}
