#include "server/realtime/realtime_service.h"

#include "server/change_feed.h"
#include "server/realtime/change_event_data.h"
#include "server/realtime/realtime_connection.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

RealtimeService::RealtimeService(QAbstractHttpServer *http, ChangeFeed *feed, AccessTokenVerifier verifier,
                                 QString anonKey, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_verifier(std::move(verifier))
    , m_anonKey(std::move(anonKey))
{
    connect(http, &QAbstractHttpServer::newWebSocketConnection, this, &RealtimeService::acceptPendingSockets);
    if (auto *routedServer = qobject_cast<QHttpServer *>(http)) {
        routedServer->route(path(), [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            if (!isWebSocketUpgrade(request))
                responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
        });
    }
    connect(feed, &ChangeFeed::changed, this, &RealtimeService::forward);
}

bool RealtimeService::isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) == 0;
}

void RealtimeService::acceptPendingSockets()
{
    while (m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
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
            refusal = QStringLiteral("the apikey parameter is not this server's publishable key or a valid access token");
        else if (!version)
            refusal = QStringLiteral("protocol version vsn must be 1.0.0 or 2.0.0");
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
            socket.release(), PhoenixCodec(*version),
            [this](const QString &token) { return claimsFor(token); }, apiKey, m_clock, this);
        m_connections.append(connection);
        connect(connection, &RealtimeConnection::closed, this, [this, connection] {
            m_connections.removeOne(connection);
            connection->deleteLater();
        });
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
