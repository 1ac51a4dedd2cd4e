#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One message of the Phoenix channel protocol that realtime clients speak.
struct PhoenixMessage
{
    QJsonValue joinRef; // the ref of the join that opened the channel, or null
    QJsonValue ref; // the ref a reply answers, or null for a server push
    QString topic;
    QString event;
    QJsonObject payload;
};

// Text framing of the messages. Version "1.0.0" sends each message as a JSON object
// {topic, event, payload, ref, join_ref}; "2.0.0" as the array [join_ref, ref, topic, event,
// payload]. Binary frames of "2.0.0" only carry broadcasts, which this server does not offer.
class PhoenixCodec
{
public:
    enum class Version
    {
        V1,
        V2
    };

    // The framing a client asked for with its `vsn` parameter; nothing for one we do not speak.
    static std::optional<Version> versionFromText(const QString &vsn);

    explicit PhoenixCodec(Version version)
        : m_version(version)
    {}

    // Nothing when the text is not a message of this framing.
    std::optional<PhoenixMessage> decode(const QString &text) const;
    QString encode(const PhoenixMessage &message) const;

private:
    Version m_version;
};
