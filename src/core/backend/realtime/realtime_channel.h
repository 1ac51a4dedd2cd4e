#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class RealtimeClient;

// One Phoenix channel on the shared realtime socket. Made by RealtimeClient::channel() and
// owned by whoever asked for it; deleting it leaves the channel on the server.
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Closed,
        Joining,
        Joined,
        Interrupted,
        Failed
    };

    ~RealtimeChannel() override;

    const QString &topic() const { return m_topic; }
    State state() const { return m_state; }

    // Joins the channel, opening the socket if needed. Joined again after every reconnection.
    void subscribe();

Q_SIGNALS:
    void joined();
    // The server refused or closed the channel, or did not answer the join; no rejoin follows.
    void failed(const QString &message);
    // The socket broke or could not be opened; the channel rejoins once it is back.
    void interrupted(const QString &message);
    // Any other event on the channel, e.g. "postgres_changes".
    void received(const QString &event, const QJsonObject &payload);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient *client, QString topic, QJsonObject config);

    QJsonObject joinPayload(const QString &accessToken) const;
    void setState(State state) { m_state = state; }

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    QJsonObject m_config;
    State m_state = State::Closed;
    QString m_joinRef;
    QString m_joinToken; // the access token the last join carried
    QTimer m_joinTimeout;
};
