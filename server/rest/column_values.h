#pragma once

#include "server/tables/table_schema.h"

#include <QJsonValue>
#include <QVariant>

// Conversions between the wire (JSON values, filter texts) and SQLite values of a column.
// Input of the wrong kind raises RestError with PostgreSQL's code and text.
namespace ColumnValues {

// A JSON value given for the column; null gives a null QVariant (the caller checks nullability).
QVariant fromJson(const ColumnSpec &column, const QJsonValue &value);
// The text of a filter (`id=eq.<text>`).
QVariant fromText(const ColumnSpec &column, const QString &text);
// A like/ilike pattern of a filter, with PostgREST's `*` standing for `%`.
QString likePattern(const QString &text);
QJsonValue toJson(const ColumnSpec &column, const QVariant &value);

} // namespace ColumnValues
