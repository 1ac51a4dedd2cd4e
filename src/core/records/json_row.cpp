#include "core/records/json_row.h"

#include <QJsonValue>

#include <cmath>

RowValue RowValue::fromDouble(double value)
{
    RowValue result;
    result.kind = Kind::Number;
    result.number = value;
    // The range of qint64 as doubles: -2^63 is exact, 2^63 is the first value beyond it.
    if (std::trunc(value) == value && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        result.integer = qint64(value);
    return result;
}

RowValue RowValue::fromJson(const QJsonValue &value)
{
    RowValue result;
    switch (value.type()) {
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Null:
        result.kind = Kind::Null;
        break;
    case QJsonValue::Double: {
        result.kind = Kind::Number;
        result.number = value.toDouble();
        // toInteger() gives its default for a fraction or a number beyond qint64; a real 0 is
        // told apart by its double value.
        const qint64 integer = value.toInteger(0);
        if (integer != 0 || result.number == 0)
            result.integer = integer;
        break;
    }
    case QJsonValue::String:
        result.kind = Kind::String;
        result.text = value.toString();
        break;
    default:
        result.kind = Kind::Other;
        break;
    }
    return result;
}

RowValue JsonRow::value(QLatin1String key) const
{
    if (m_parsed)
        return m_parsed->value(key);
    return RowValue::fromJson(m_object->value(key));
}
