#pragma once

#include "server/access_claims.h"
#include "server/server_clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class ChangeFeed;
class QWebSocketServer;
class RealtimeConnection;
struct RowChange;

// How many change-stream sockets the server keeps, and for how long a silent one.
struct RealtimeLimits
{
    int maxConnections = 200;
    // Clients send a heartbeat every 25-30 s; a socket silent for this long is gone.
    std::chrono::milliseconds idleTimeout{60'000};
};

// The change streams at /realtime/v1/websocket: takes the upgraded sockets of a QWebSocketServer,
// keeps those on that path whose `apikey` is the publishable key or a valid access token, and
// forwards every committed change from the feed to the sockets of the row's owner. Past
// `maxConnections` a new socket is turned away; a socket silent for `idleTimeout` is closed.
class RealtimeService : public QObject
{
    Q_OBJECT
public:
    RealtimeService(QWebSocketServer *sockets, ChangeFeed *feed, AccessTokenVerifier verifier, QString anonKey,
                    RealtimeLimits limits = {}, QObject *parent = nullptr);

    static QString path() { return QStringLiteral("/realtime/v1/websocket"); }

    qsizetype connectionCount() const { return m_connections.size(); }

    // Where token expiry is judged; the server's own clock, so that both agree. Applies to
    // sockets that connect afterwards.
    void setClock(ServerClock clock) { m_clock = std::move(clock); }

private:
    void acceptPendingSockets();
    void forward(const RowChange &change);
    void closeSilentSockets();
    // The verifier, with the publishable key accepted as a caller who owns no rows.
    std::optional<AccessClaims> claimsFor(const QString &token) const;

    QWebSocketServer *m_sockets;
    AccessTokenVerifier m_verifier;
    QString m_anonKey;
    RealtimeLimits m_limits;
    ServerClock m_clock = systemClock();
    QList<RealtimeConnection *> m_connections;
    QTimer m_silenceCheck;
};
