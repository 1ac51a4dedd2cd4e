#include "core/records/row_reader.h"

RowReader::RowReader(JsonRow row, QLatin1String table)
    : m_row(row)
    , m_table(table)
{}

qint64 RowReader::integer(QLatin1String key) const
{
    return toInteger(key, required(key));
}

std::optional<qint64> RowReader::optionalInteger(QLatin1String key) const
{
    if (const auto value = present(key))
        return toInteger(key, *value);
    return std::nullopt;
}

double RowReader::number(QLatin1String key) const
{
    return toNumber(key, required(key));
}

std::optional<double> RowReader::optionalNumber(QLatin1String key) const
{
    if (const auto value = present(key))
        return toNumber(key, *value);
    return std::nullopt;
}

QString RowReader::text(QLatin1String key) const
{
    return toText(key, required(key));
}

std::optional<QString> RowReader::optionalText(QLatin1String key) const
{
    if (const auto value = present(key))
        return toText(key, *value);
    return std::nullopt;
}

RecordTime RowReader::dateTimeOrNow(QLatin1String key) const
{
    const auto value = present(key);
    if (!value)
        return RecordTime::now();
    const QString text = toText(key, *value);
    if (auto parsed = RecordTime::fromIsoText(text))
        return *parsed;
    throw error(key, QStringLiteral("must be an ISO-8601 date-time, not \"%1\"").arg(text));
}

RowValue RowReader::required(QLatin1String key) const
{
    RowValue value = m_row.value(key);
    if (value.kind == RowValue::Kind::Absent)
        throw error(key, QStringLiteral("is missing"));
    return value;
}

std::optional<RowValue> RowReader::present(QLatin1String key) const
{
    RowValue value = m_row.value(key);
    if (value.kind == RowValue::Kind::Absent || value.kind == RowValue::Kind::Null)
        return std::nullopt;
    return value;
}

qint64 RowReader::toInteger(QLatin1String key, const RowValue &value) const
{
    if (!value.integer)
        throw error(key, QStringLiteral("must be an integer"));
    return *value.integer;
}

double RowReader::toNumber(QLatin1String key, const RowValue &value) const
{
    if (value.kind != RowValue::Kind::Number)
        throw error(key, QStringLiteral("must be a number"));
    return value.number;
}

QString RowReader::toText(QLatin1String key, const RowValue &value) const
{
    if (value.kind != RowValue::Kind::String)
        throw error(key, QStringLiteral("must be a text"));
    return value.text;
}

AppError RowReader::error(QLatin1String key, const QString &problem) const
{
    return AppError::format(QStringLiteral("%1 row: key \"%2\" %3").arg(m_table, key, problem));
}
