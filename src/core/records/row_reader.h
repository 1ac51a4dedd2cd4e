#pragma once

#include "core/errors/app_error.h"
#include "core/records/json_row.h"
#include "core/time/record_time.h"

#include <QLatin1String>
#include <QString>

#include <optional>

// Reads the keys of one backend row for a record type's fromJson. Every read checks the key's
// kind and fails with AppError::format naming the table and the key, for example
// `transactions row: key "amount" must be a number`. Optional reads treat an absent key and a
// null value alike.
class RowReader
{
public:
    RowReader(JsonRow row, QLatin1String table);

    qint64 integer(QLatin1String key) const;
    std::optional<qint64> optionalInteger(QLatin1String key) const;
    double number(QLatin1String key) const;
    std::optional<double> optionalNumber(QLatin1String key) const;
    QString text(QLatin1String key) const;
    std::optional<QString> optionalText(QLatin1String key) const;
    // ISO-8601 text as parsed (zone kept); an absent or null key gives the current local time.
    RecordTime dateTimeOrNow(QLatin1String key) const;

private:
    RowValue required(QLatin1String key) const;
    std::optional<RowValue> present(QLatin1String key) const;
    qint64 toInteger(QLatin1String key, const RowValue &value) const;
    double toNumber(QLatin1String key, const RowValue &value) const;
    QString toText(QLatin1String key, const RowValue &value) const;
    AppError error(QLatin1String key, const QString &problem) const;

    JsonRow m_row;
    QLatin1String m_table;
};
