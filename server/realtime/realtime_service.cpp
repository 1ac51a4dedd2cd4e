#include "server/realtime/realtime_service.h"

#include "server/change_feed.h"
#include "server/realtime/change_event_data.h"
#include "server/realtime/realtime_connection.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

RealtimeService::RealtimeService(QWebSocketServer *sockets, ChangeFeed *feed, AccessTokenVerifier verifier,
                                 QString anonKey, RealtimeLimits limits, QObject *parent)
    : QObject(parent)
    , m_sockets(sockets)
    , m_verifier(std::move(verifier))
    , m_anonKey(std::move(anonKey))
    , m_limits(limits)
{
    connect(sockets, &QWebSocketServer::newConnection, this, &RealtimeService::acceptPendingSockets);
    connect(feed, &ChangeFeed::changed, this, &RealtimeService::forward);
    m_silenceCheck.setInterval(std::clamp<std::chrono::milliseconds>(
        m_limits.idleTimeout / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(5000)));
    connect(&m_silenceCheck, &QTimer::timeout, this, &RealtimeService::closeSilentSockets);
    m_silenceCheck.start();
}

void RealtimeService::acceptPendingSockets()
{
    while (m_sockets->hasPendingConnections()) {
        std::unique_ptr<QWebSocket> socket(m_sockets->nextPendingConnection());
        if (!socket)
            break;
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        const QString apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
        const auto version = PhoenixCodec::versionFromText(query.queryItemValue(QStringLiteral("vsn")));

        QString refusal;
        if (url.path() != path())
            refusal = QStringLiteral("no WebSocket service at this path; use %1").arg(path());
        else if (apiKey.isEmpty() || !claimsFor(apiKey))
            refusal =
                QStringLiteral("the apikey parameter is not this server's publishable key or a valid access token");
        else if (!version)
            refusal = QStringLiteral("protocol version vsn must be 1.0.0 or 2.0.0");
        else if (m_connections.size() >= m_limits.maxConnections)
            refusal = QStringLiteral("too many change-stream sockets are open; try again later");
        if (!refusal.isEmpty()) {
            QWebSocket *refused = socket.release();
            refused->setParent(this);
            connect(refused, &QWebSocket::disconnected, refused, &QObject::deleteLater);
            refused->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal);
            // A peer that never answers the close frame is cut off.
            QTimer::singleShot(std::chrono::seconds(5), refused, &QWebSocket::abort);
            continue;
        }

        auto *connection = new RealtimeConnection(
            socket.release(), PhoenixCodec(*version), [this](const QString &token) { return claimsFor(token); }, apiKey,
            m_clock, this);
        m_connections.append(connection);
        connect(connection, &RealtimeConnection::closed, this, [this, connection] {
            m_connections.removeOne(connection);
            connection->deleteLater();
        });
    }
}

void RealtimeService::closeSilentSockets()
{
    const QList<RealtimeConnection *> connections = m_connections;
    for (RealtimeConnection *connection : connections) {
        if (connection->silentFor() >= m_limits.idleTimeout)
            connection->close(QStringLiteral("no message within %1 s; send a heartbeat more often")
                                  .arg(m_limits.idleTimeout.count() / 1000));
    }
}

void RealtimeService::forward(const RowChange &change)
{
    if (m_connections.isEmpty())
        return;
    const QJsonObject data = changeEventData(change);
    // A copy: a socket that drops while being written to leaves the list at once.
    const QList<RealtimeConnection *> connections = m_connections;
    for (RealtimeConnection *connection : connections)
        connection->deliver(change, data);
}

std::optional<AccessClaims> RealtimeService::claimsFor(const QString &token) const
{
    if (auto claims = m_verifier(token))
        return claims;
    if (!m_anonKey.isEmpty() && token == m_anonKey)
        return AccessClaims{QString(), QStringLiteral("anon"), QString(), 0};
    return std::nullopt;
}
