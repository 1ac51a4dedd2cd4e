#pragma once

#include "core/records/row_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The "id" of each row, in order: what tests compare a delivered list by.
inline QList<qint64> rowIds(const RowList &rows)
{
    QList<qint64> result;
    for (const QJsonValue &row : rows.toJsonArray())
        result.append(row.toObject().value(QLatin1String("id")).toInteger());
    return result;
}
