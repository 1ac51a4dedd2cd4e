#pragma once

#include "server/access_claims.h"
#include "server/server_clock.h"

#include <QList>
#include <QObject>
#include <QString>

class ChangeFeed;
class QAbstractHttpServer;
class QHttpServerRequest;
class RealtimeConnection;
struct RowChange;

// The change streams at /realtime/v1/websocket: takes the WebSocket upgrades of the HTTP server,
// keeps those on that path whose `apikey` is the publishable key or a valid access token, and
// forwards every committed change from the feed to the sockets of the row's owner.
class RealtimeService : public QObject
{
    Q_OBJECT
public:
    RealtimeService(QAbstractHttpServer *http, ChangeFeed *feed, AccessTokenVerifier verifier, QString anonKey,
                    QObject *parent = nullptr);

    static QString path() { return QStringLiteral("/realtime/v1/websocket"); }

    // Qt 6.4 hands an upgrade request to the WebSocket side only after the server's
    // handleRequest() has returned true for it, and that call must write nothing to the socket.
    // A server with its own handleRequest() asks this first. (On a QHttpServer the service
    // registers a route for its path itself.)
    static bool isWebSocketUpgrade(const QHttpServerRequest &request);

    qsizetype connectionCount() const { return m_connections.size(); }

    // Where token expiry is judged; the server's own clock, so that both agree. Applies to
    // sockets that connect afterwards.
    void setClock(ServerClock clock) { m_clock = std::move(clock); }

private:
    void acceptPendingSockets();
    void forward(const RowChange &change);
    // The verifier, with the publishable key accepted as a caller who owns no rows.
    std::optional<AccessClaims> claimsFor(const QString &token) const;

    QAbstractHttpServer *m_http;
    AccessTokenVerifier m_verifier;
    QString m_anonKey;
    ServerClock m_clock = systemClock();
    QList<RealtimeConnection *> m_connections;
};
