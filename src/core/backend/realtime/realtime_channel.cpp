/*
 * Passes a channel's subscription and its destruction on to the client, and does neither once the
 * client is gone.
 */
#include "core/backend/realtime/realtime_channel.h"

#include "core/backend/realtime/realtime_client.h"

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString topic, QJsonObject config)
    : m_client(client)
    , m_topic(std::move(topic))
    , m_config(std::move(config))
{
    m_joinTimeout.setSingleShot(true);
}

RealtimeChannel::~RealtimeChannel()
{
    if (m_client)
        m_client->release(this);
}

void RealtimeChannel::subscribe()
{
    // A failed or interrupted channel may subscribe again; one already joining or joined is left
    // alone.
    if (m_client && m_state != State::Joining && m_state != State::Joined)
        m_client->join(this);
}

QJsonObject RealtimeChannel::joinPayload(const QString &accessToken) const
{
    return {{QStringLiteral("config"), m_config}, {QStringLiteral("access_token"), accessToken}};
}
