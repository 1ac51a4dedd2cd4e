#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <chrono>
#include <memory>

class RealtimeChannel;
class Transport;

// The one realtime WebSocket for all channels (Phoenix protocol, vsn 1.0.0, JSON messages).
// It opens when a channel first subscribes, sends a heartbeat every 25 seconds, and when the
// socket drops or a heartbeat goes unanswered it reconnects with growing pauses and rejoins
// every channel. A renewed access token is passed on to every joined channel.
class RealtimeClient : public QObject
{
    Q_OBJECT
public:
    explicit RealtimeClient(Transport *transport, QObject *parent = nullptr);
    ~RealtimeClient() override;

    // A channel on topic "realtime:<name>" joined with the given config; the caller owns it.
    std::unique_ptr<RealtimeChannel> channel(const QString &name, QJsonObject config);

    void setAccessToken(const QString &token);

    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setJoinTimeout(std::chrono::milliseconds timeout) { m_joinTimeout = timeout; }

Q_SIGNALS:
    // The server answered a join with an error; accessToken is the token the join carried.
    // The reason may be the token (expired, or its user gone), or the channel's config.
    void joinRefused(const QString &accessToken);

private:
    friend class RealtimeChannel;
    void join(RealtimeChannel *channel);
    void release(RealtimeChannel *channel);

    void openSocket();
    void onConnected();
    void onSocketClosed(const QString &reason);
    void onMessage(const QString &text);
    void onReply(RealtimeChannel *channel, const QString &ref, const QJsonObject &payload);
    void onJoinTimeout(RealtimeChannel *channel);
    void sendJoin(RealtimeChannel *channel);
    void sendHeartbeat();
    void send(const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef = {},
              const QString &ref = {});
    QString nextRef();
    RealtimeChannel *channelFor(const QString &topic) const;

    Transport *m_transport;
    QWebSocket m_socket;
    bool m_open = false;
    bool m_opening = false;
    QList<RealtimeChannel *> m_channels;
    quint64 m_lastRef = 0;
    QString m_pendingHeartbeat;
    QTimer m_heartbeat;
    QTimer m_reconnect;
    int m_failedAttempts = 0;
    std::chrono::milliseconds m_joinTimeout{10000};
};
