#include "fake_phoenix_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

using namespace Qt::StringLiterals;

FakePhoenixServer::FakePhoenixServer()
    : m_server(u"fake realtime"_s, QWebSocketServer::NonSecureMode)
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the fake realtime server could not listen");
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        QWebSocket *socket = m_server.nextPendingConnection();
        socket->setParent(this);
        requestUrls.append(socket->requestUrl());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onMessage(socket, text); });
    });
}

QUrl FakePhoenixServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()));
}

QList<QJsonObject> FakePhoenixServer::messages(const QString &event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &message : received) {
        if (message.value("event"_L1).toString() == event)
            found.append(message);
    }
    return found;
}

void FakePhoenixServer::onMessage(QWebSocket *socket, const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    received.append(message);
    const QString event = message.value("event"_L1).toString();
    const bool heartbeat = event == "heartbeat"_L1;
    if (!(heartbeat && answerHeartbeats) && event != "phx_join"_L1)
        return;

    const bool refused = !heartbeat && !refusal.isEmpty();
    const QJsonObject payload{{u"status"_s, refused ? u"error"_s : u"ok"_s},
                              {u"response"_s, refused ? QJsonObject{{u"reason"_s, refusal}} : QJsonObject{}}};
    send(socket, {{u"topic"_s, message.value("topic"_L1)},
                  {u"event"_s, u"phx_reply"_s},
                  {u"payload"_s, payload},
                  {u"ref"_s, message.value("ref"_L1)},
                  {u"join_ref"_s, message.value("join_ref"_L1)}});
    if (heartbeat || refused)
        return;
    if (!systemErrorAfterJoin.isEmpty()) {
        send(socket, {{u"topic"_s, message.value("topic"_L1)},
                      {u"event"_s, u"system"_s},
                      {u"payload"_s, QJsonObject{{u"status"_s, u"error"_s},
                                                 {u"extension"_s, u"postgres_changes"_s},
                                                 {u"message"_s, systemErrorAfterJoin}}},
                      {u"ref"_s, QJsonValue()},
                      {u"join_ref"_s, message.value("join_ref"_L1)}});
    }
    m_joined.append({socket, message});
    for (const QJsonObject &data : std::as_const(changesAfterJoin))
        sendChange(socket, message, data);
}

void FakePhoenixServer::pushChange(const QJsonObject &data)
{
    for (const Joined &joined : std::as_const(m_joined))
        sendChange(joined.socket, joined.join, data);
}

void FakePhoenixServer::sendChange(QWebSocket *socket, const QJsonObject &join, const QJsonObject &data)
{
    send(socket, {{u"topic"_s, join.value("topic"_L1)},
                  {u"event"_s, u"postgres_changes"_s},
                  {u"payload"_s, QJsonObject{{u"data"_s, data}, {u"ids"_s, QJsonArray{1}}}},
                  {u"ref"_s, QJsonValue()},
                  {u"join_ref"_s, join.value("join_ref"_L1)}});
}

void FakePhoenixServer::send(QWebSocket *socket, const QJsonObject &message)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}
