#include "server/rest/column_values.h"

#include "server/rest/rest_error.h"
#include "server/tables/timestamp_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>

namespace ColumnValues {
namespace {

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

// 2^63 as a double: the first value past the range of bigint.
constexpr double BigIntLimit = 9223372036854775808.0;

// PostgreSQL's text cannot hold U+0000; it refuses the character wherever it comes from.
void refuseNulInQuery(const QString &text)
{
    if (text.contains(QChar(0)))
        throw RestError(400, QStringLiteral("22021"),
                        QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"));
}

void refuseNulInJson(const QString &text)
{
    if (text.contains(QChar(0))) {
        throw RestError(400, QStringLiteral("22P05"), QStringLiteral("unsupported Unicode escape sequence"),
                        QStringLiteral("\\u0000 cannot be converted to text."));
    }
}

} // namespace

QVariant fromText(const ColumnSpec &column, const QString &text)
{
    refuseNulInQuery(text);
    const QString typeName = postgresTypeName(column.kind);
    bool ok = false;
    switch (column.kind) {
    case ColumnKind::BigInt: {
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw RestError::invalidText(typeName, text);
        return number;
    }
    case ColumnKind::Double: {
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            throw RestError::invalidText(typeName, text);
        return number;
    }
    case ColumnKind::Text:
        return text;
    case ColumnKind::Timestamp: {
        const std::optional<QString> canonical = TimestampText::normalize(text);
        if (!canonical)
            throw RestError::invalidText(typeName, text);
        return *canonical;
    }
    case ColumnKind::Uuid: {
        const QUuid uuid = QUuid::fromString(text.trimmed());
        if (uuid.isNull())
            throw RestError::invalidText(typeName, text);
        return uuid.toString(QUuid::WithoutBraces);
    }
    }
    return {};
}

QVariant fromJson(const ColumnSpec &column, const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isString())
        refuseNulInJson(value.toString());
    const QString typeName = postgresTypeName(column.kind);
    switch (column.kind) {
    case ColumnKind::BigInt:
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (std::trunc(number) != number || std::fabs(number) >= BigIntLimit)
                throw RestError::invalidText(typeName, jsonText(value));
            return value.toVariant().toLongLong();
        }
        if (value.isString())
            return fromText(column, value.toString());
        throw RestError::invalidText(typeName, jsonText(value));
    case ColumnKind::Double:
        if (value.isDouble() && std::isfinite(value.toDouble()))
            return value.toDouble();
        if (value.isString())
            return fromText(column, value.toString());
        throw RestError::invalidText(typeName, jsonText(value));
    case ColumnKind::Text:
        return jsonText(value);
    case ColumnKind::Timestamp:
    case ColumnKind::Uuid:
        if (value.isString())
            return fromText(column, value.toString());
        throw RestError::invalidText(typeName, jsonText(value));
    }
    return {};
}

QString likePattern(const QString &text)
{
    refuseNulInQuery(text);
    qsizetype trailingEscapes = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text.at(i) == QLatin1Char('\\'); --i)
        ++trailingEscapes;
    if (trailingEscapes % 2 == 1)
        throw RestError(400, QStringLiteral("22025"),
                        QStringLiteral("LIKE pattern must not end with escape character"));
    QString pattern = text;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    return pattern;
}

QJsonValue toJson(const ColumnSpec &column, const QVariant &value)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (column.kind) {
    case ColumnKind::BigInt:
        return QJsonValue(value.toLongLong());
    case ColumnKind::Double:
        return QJsonValue(value.toDouble());
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
    case ColumnKind::Uuid:
        return QJsonValue(value.toString());
    }
    return QJsonValue::Null;
}

} // namespace ColumnValues
