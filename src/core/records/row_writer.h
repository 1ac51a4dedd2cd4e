#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <optional>

// Writes a nullable field of a record's row: an empty field is left out of the row altogether
// rather than written as null. Integers stay integers in the JSON text (exact for every qint64),
// numbers are written as doubles.
template<typename T>
void insertIfPresent(QJsonObject &row, QLatin1String key, const std::optional<T> &value)
{
    if (value)
        row.insert(key, QJsonValue(*value));
}
