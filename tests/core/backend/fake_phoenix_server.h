#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

// A Phoenix peer on 127.0.0.1 for tests: records every message, answers heartbeats and joins,
// and can be told to stay silent, refuse joins, or push change events right after a join or
// whenever the test says.
class FakePhoenixServer : public QObject
{
public:
    FakePhoenixServer();

    QUrl baseUrl() const; // http://127.0.0.1:<port>, as a backend address
    QList<QJsonObject> messages(const QString &event) const;

    bool answerHeartbeats = true;
    QString refusal; // when set, joins are refused with this reason
    QList<QJsonObject> changesAfterJoin; // "postgres_changes" data sent after each accepted join
    QString systemErrorAfterJoin; // when set, a "system" error follows each accepted join
    QList<QUrl> requestUrls;
    QList<QJsonObject> received;

    // Sends a "postgres_changes" event with this data to every channel joined so far.
    void pushChange(const QJsonObject &data);

private:
    struct Joined
    {
        QWebSocket *socket;
        QJsonObject join; // the phx_join message
    };

    void onMessage(QWebSocket *socket, const QString &text);
    static void send(QWebSocket *socket, const QJsonObject &message);
    static void sendChange(QWebSocket *socket, const QJsonObject &join, const QJsonObject &data);

    QList<Joined> m_joined;

    QWebSocketServer m_server;
};
