/*
 * Speaks the Phoenix channel protocol over one QWebSocket, in either framing, for tests that run
 * on a Qt event loop. Outgoing messages get an increasing ref, and incoming text is reduced to one
 * object shape and appended to m_messages. Waiting for a message means searching that list from
 * its start while qWaitFor() processes events, so a message that came early is still found.
 * Nothing is removed from the list. open() has to succeed before anything is sent.
 */
#include "phoenix_test_client.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

PhoenixTestClient::PhoenixTestClient(QString vsn, QObject *parent)
    : QObject(parent)
    , m_vsn(std::move(vsn))
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PhoenixTestClient::onText);
    connect(&m_socket, &QWebSocket::connected, this, [this] { m_handshakeDone = true; });
}

bool PhoenixTestClient::open(quint16 port, const QString &apiKey, const QString &path)
{
    QUrl url(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path));
    QUrlQuery query;
    // A null key leaves the parameter out, while an empty one is sent as an empty value. QUrlQuery
    // keeps a plus sign as it stands, so the key is percent-encoded beforehand.
    if (!apiKey.isNull())
        query.addQueryItem(QStringLiteral("apikey"), QString::fromLatin1(QUrl::toPercentEncoding(apiKey)));
    query.addQueryItem(QStringLiteral("vsn"), m_vsn);
    url.setQuery(query);
    // This only starts connecting. The wait below also ends on the unconnected state, so a refused
    // connection need not use up the 3 seconds. The flag decides the result because the server may
    // already have closed the socket after a good handshake.
    m_socket.open(url);
    (void)QTest::qWaitFor([this] { return m_handshakeDone || m_socket.state() == QAbstractSocket::UnconnectedState; },
                          3000);
    return m_handshakeDone;
}

std::optional<int> PhoenixTestClient::waitForClose(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs))
        return std::nullopt;
    return m_socket.closeCode();
}

QString PhoenixTestClient::send(const QString &topic, const QString &event, const QJsonObject &payload,
                                const QString &joinRef)
{
    const QString ref = QString::number(m_nextRef++);
    // Without a join_ref, JSON null is sent rather than an empty string.
    const QJsonValue joinRefValue = joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(joinRef);
    QJsonDocument document;
    if (m_vsn == QLatin1String("2.0.0"))
        document = QJsonDocument(QJsonArray{joinRefValue, ref, topic, event, payload});
    else
        document = QJsonDocument(QJsonObject{
            {"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}, {"join_ref", joinRefValue}});
    m_socket.sendTextMessage(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    return ref;
}

QJsonObject PhoenixTestClient::join(const QString &topic, const QJsonValue &accessToken, const QJsonArray &changes)
{
    QJsonObject payload{{"config",
                         QJsonObject{{"broadcast", QJsonObject{{"self", false}}},
                                     {"presence", QJsonObject{{"key", ""}}},
                                     {"postgres_changes", changes}}}};
    if (!accessToken.isUndefined())
        payload.insert("access_token", accessToken);
    // m_nextRef is read before send() raises it, so a join carries the same number twice: as the
    // first message its ref and join_ref are both "1".
    const QString ref = send(topic, QStringLiteral("phx_join"), payload, QString::number(m_nextRef));
    return replyTo(ref);
}

QJsonObject PhoenixTestClient::replyTo(const QString &ref, int timeoutMs)
{
    const auto reply = waitFor(
        [&ref](const QJsonObject &m) { return m.value("event") == "phx_reply" && m.value("ref") == ref; }, timeoutMs);
    return reply ? reply->value("payload").toObject() : QJsonObject{};
}

std::optional<QJsonObject> PhoenixTestClient::waitFor(const Predicate &predicate, int timeoutMs)
{
    std::optional<QJsonObject> found;
    (void)QTest::qWaitFor(
        [&] {
            // The whole list is searched on each round, so the oldest match wins and a repeated
            // wait with the same predicate returns the same message again.
            for (const QJsonObject &message : std::as_const(m_messages)) {
                if (predicate(message)) {
                    found = message;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QList<QJsonObject> PhoenixTestClient::received(const QString &topic, const QString &event) const
{
    QList<QJsonObject> matching;
    for (const QJsonObject &message : m_messages) {
        if (message.value("topic") == topic && message.value("event") == event)
            matching.append(message);
    }
    return matching;
}

std::optional<QJsonObject> PhoenixTestClient::waitForChange(const QString &topic, int id, int timeoutMs)
{
    return waitFor(
        [&](const QJsonObject &m) {
            if (m.value("topic") != topic || m.value("event") != "postgres_changes")
                return false;
            const QJsonObject data = m.value("payload").toObject().value("data").toObject();
            // toInt() gives 0 for a missing id, so callers need a non-zero id to tell a row from
            // an event that carries none.
            return data.value("record").toObject().value("id").toInt() == id ||
                data.value("old_record").toObject().value("id").toInt() == id;
        },
        timeoutMs);
}

void PhoenixTestClient::onText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Arrays are the 2.0.0 framing, ordered join_ref, ref, topic, event, payload. Text that is not
    // JSON ends up as an empty object, which matches no topic.
    if (document.isArray()) {
        const QJsonArray a = document.array();
        m_messages.append(QJsonObject{
            {"join_ref", a.at(0)}, {"ref", a.at(1)}, {"topic", a.at(2)}, {"event", a.at(3)}, {"payload", a.at(4)}});
    } else {
        m_messages.append(document.object());
    }
}
