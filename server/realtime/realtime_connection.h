#pragma once

#include "server/access_claims.h"
#include "server/change_feed.h"
#include "server/realtime/change_binding.h"
#include "server/realtime/phoenix_message.h"
#include "server/server_clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>

#include <vector>

class QWebSocket;

// One client socket of the change streams: answers heartbeats, joins and leaves channels, renews
// their tokens, and forwards each change of the channel owner's rows to the channels that asked
// for it. A channel whose token expires is closed, so it never sees data past its token.
class RealtimeConnection : public QObject
{
    Q_OBJECT
public:
    // `socketToken` is the key or token the socket connected with; a join that brings no token
    // of its own is judged by it. The connection takes ownership of the socket.
    RealtimeConnection(QWebSocket *socket, PhoenixCodec codec, AccessTokenVerifier verifier, QString socketToken,
                       ServerClock clock, QObject *parent = nullptr);

    // `data` is changeEventData(change), built once for all connections.
    void deliver(const RowChange &change, const QJsonObject &data);

    // How long since the client last sent a message.
    std::chrono::milliseconds silentFor() const { return std::chrono::milliseconds(m_lastHeard.elapsed()); }
    // Closes the socket, telling the client why.
    void close(const QString &reason);

Q_SIGNALS:
    void closed();

private:
    struct Channel
    {
        QJsonValue joinRef;
        QString userId; // empty for the publishable key, which owns no rows
        qint64 expiresAt = 0; // seconds since 1970; 0 for a token without expiry
        std::vector<ChangeBinding> bindings;
    };

    void handleText(const QString &text);
    void join(const PhoenixMessage &message);
    void renewToken(const PhoenixMessage &message);
    void leave(const PhoenixMessage &message);

    void reply(const PhoenixMessage &request, const QString &status, const QJsonObject &response);
    void push(const QString &topic, const QJsonValue &joinRef, const QString &event, const QJsonObject &payload);
    // Tells the channel why it ends and closes it.
    void closeChannel(const QString &topic, const QString &reason);
    void closeExpiredChannels();
    void scheduleExpiryCheck();
    bool hasExpired(const Channel &channel) const;

    QWebSocket *m_socket;
    PhoenixCodec m_codec;
    AccessTokenVerifier m_verifier;
    QString m_socketToken;
    ServerClock m_clock;
    QHash<QString, Channel> m_channels; // by topic
    int m_nextBindingId = 1;
    QTimer m_expiryTimer;
    QElapsedTimer m_lastHeard;
};
