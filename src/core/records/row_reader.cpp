#include "core/records/row_reader.h"

RowReader::RowReader(const QJsonObject &row, QLatin1String table)
    : m_row(row)
    , m_table(table)
{
}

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

QJsonValue RowReader::required(QLatin1String key) const
{
    const QJsonValue value = m_row.value(key);
    if (value.isUndefined())
        throw error(key, QStringLiteral("is missing"));
    return value;
}

std::optional<QJsonValue> RowReader::present(QLatin1String key) const
{
    const QJsonValue value = m_row.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

qint64 RowReader::toInteger(QLatin1String key, const QJsonValue &value) const
{
    if (value.isDouble()) {
        // toInteger() gives its default for a fraction or a number beyond qint64; a real 0 is
        // told apart by its double value.
        const qint64 integer = value.toInteger(0);
        if (integer != 0 || value.toDouble() == 0)
            return integer;
    }
    throw error(key, QStringLiteral("must be an integer"));
}

double RowReader::toNumber(QLatin1String key, const QJsonValue &value) const
{
    if (!value.isDouble())
        throw error(key, QStringLiteral("must be a number"));
    return value.toDouble();
}

QString RowReader::toText(QLatin1String key, const QJsonValue &value) const
{
    if (!value.isString())
        throw error(key, QStringLiteral("must be a text"));
    return value.toString();
}

AppError RowReader::error(QLatin1String key, const QString &problem) const
{
    return AppError::format(QStringLiteral("%1 row: key \"%2\" %3").arg(m_table, key, problem));
}
