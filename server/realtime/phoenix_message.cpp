/*
 * Translates between the text of a socket frame and a PhoenixMessage, in the framing fixed when
 * the codec is built. Decoding picks the same five values out of either an object or an array and
 * then checks them in one place, so both versions accept the same types. Absent refs become null
 * on the way in and out.
 */
#include "server/realtime/phoenix_message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Refs are texts in the clients we serve; a number is accepted too and kept as it came.
bool isRef(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() || value.isString() || value.isDouble();
}

QJsonValue normalisedRef(const QJsonValue &value)
{
    // An undefined value does not answer isNull(), which callers use to see that no reply is
    // wanted, and a QJsonObject would drop its key.
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace

std::optional<PhoenixCodec::Version> PhoenixCodec::versionFromText(const QString &vsn)
{
    // A client that names no version gets the object framing.
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return Version::V1;
    if (vsn == QLatin1String("2.0.0"))
        return Version::V2;
    return std::nullopt;
}

std::optional<PhoenixMessage> PhoenixCodec::decode(const QString &text) const
{
    // Malformed JSON gives a null document, which is neither object nor array, so both branches
    // below refuse it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QJsonValue joinRef, ref, topic, event, payload;
    if (m_version == Version::V1) {
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        joinRef = object.value(QLatin1String("join_ref"));
        ref = object.value(QLatin1String("ref"));
        topic = object.value(QLatin1String("topic"));
        event = object.value(QLatin1String("event"));
        payload = object.value(QLatin1String("payload"));
    } else {
        // array() is empty for any other kind of document, so reading it before the isArray() test
        // does no harm.
        const QJsonArray array = document.array();
        if (!document.isArray() || array.size() != 5)
            return std::nullopt;
        joinRef = array.at(0);
        ref = array.at(1);
        topic = array.at(2);
        event = array.at(3);
        payload = array.at(4);
    }
    if (!isRef(joinRef) || !isRef(ref) || !topic.isString() || !event.isString())
        return std::nullopt;
    // A missing or null payload is accepted and becomes an empty object; a text, number or array
    // is refused.
    if (!payload.isObject() && !payload.isUndefined() && !payload.isNull())
        return std::nullopt;
    return PhoenixMessage{normalisedRef(joinRef), normalisedRef(ref), topic.toString(), event.toString(),
                          payload.toObject()};
}

QString PhoenixCodec::encode(const PhoenixMessage &message) const
{
    QJsonDocument document;
    if (m_version == Version::V1) {
        document = QJsonDocument(QJsonObject{
            {QLatin1String("topic"), message.topic},
            {QLatin1String("event"), message.event},
            {QLatin1String("payload"), message.payload},
            {QLatin1String("ref"), normalisedRef(message.ref)},
            {QLatin1String("join_ref"), normalisedRef(message.joinRef)},
        });
    } else {
        document = QJsonDocument(QJsonArray{normalisedRef(message.joinRef), normalisedRef(message.ref), message.topic,
                                            message.event, message.payload});
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
