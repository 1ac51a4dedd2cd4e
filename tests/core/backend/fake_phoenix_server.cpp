#include "fake_phoenix_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

FakePhoenixServer::FakePhoenixServer()
    : m_server(QStringLiteral("fake realtime"), QWebSocketServer::NonSecureMode)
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
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QList<QJsonObject> FakePhoenixServer::messages(const QString &event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &message : received) {
        if (message.value(QLatin1String("event")).toString() == event)
            found.append(message);
    }
    return found;
}

void FakePhoenixServer::onMessage(QWebSocket *socket, const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    received.append(message);
    const QString event = message.value(QLatin1String("event")).toString();
    const bool heartbeat = event == QLatin1String("heartbeat");
    if (!(heartbeat && answerHeartbeats) && event != QLatin1String("phx_join"))
        return;

    const bool refused = !heartbeat && !refusal.isEmpty();
    const QJsonObject payload{
        {QStringLiteral("status"), refused ? QStringLiteral("error") : QStringLiteral("ok")},
        {QStringLiteral("response"), refused ? QJsonObject{{QStringLiteral("reason"), refusal}} : QJsonObject{}}};
    send(socket,
         {{QStringLiteral("topic"), message.value(QLatin1String("topic"))},
          {QStringLiteral("event"), QStringLiteral("phx_reply")},
          {QStringLiteral("payload"), payload},
          {QStringLiteral("ref"), message.value(QLatin1String("ref"))},
          {QStringLiteral("join_ref"), message.value(QLatin1String("join_ref"))}});
    if (heartbeat || refused)
        return;
    if (!systemErrorAfterJoin.isEmpty()) {
        send(socket,
             {{QStringLiteral("topic"), message.value(QLatin1String("topic"))},
              {QStringLiteral("event"), QStringLiteral("system")},
              {QStringLiteral("payload"),
               QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                           {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                           {QStringLiteral("message"), systemErrorAfterJoin}}},
              {QStringLiteral("ref"), QJsonValue()},
              {QStringLiteral("join_ref"), message.value(QLatin1String("join_ref"))}});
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
    send(socket,
         {{QStringLiteral("topic"), join.value(QLatin1String("topic"))},
          {QStringLiteral("event"), QStringLiteral("postgres_changes")},
          {QStringLiteral("payload"),
           QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("ids"), QJsonArray{1}}}},
          {QStringLiteral("ref"), QJsonValue()},
          {QStringLiteral("join_ref"), join.value(QLatin1String("join_ref"))}});
}

void FakePhoenixServer::send(QWebSocket *socket, const QJsonObject &message)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}
