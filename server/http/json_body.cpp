#include "server/http/json_body.h"

#include <QJsonArray>
#include <QJsonObject>

namespace JsonBody {
namespace {

bool wholeStrings(const QJsonValue &value);

bool wholeStrings(const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!QStringView(it.key()).isValidUtf16() || !wholeStrings(it.value()))
            return false;
    }
    return true;
}

bool wholeStrings(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QStringView(value.toString()).isValidUtf16();
    case QJsonValue::Object:
        return wholeStrings(value.toObject());
    case QJsonValue::Array:
        for (const QJsonValue &item : value.toArray()) {
            if (!wholeStrings(item))
                return false;
        }
        return true;
    default:
        return true;
    }
}

} // namespace

std::variant<QJsonDocument, QString> parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return QStringLiteral("%1 at position %2").arg(error.errorString()).arg(error.offset);
    const bool whole =
        document.isObject() ? wholeStrings(document.object()) : wholeStrings(QJsonValue(document.array()));
    if (!whole)
        return QStringLiteral("a \\u escape names half of a surrogate pair without the other half");
    return document;
}

} // namespace JsonBody
