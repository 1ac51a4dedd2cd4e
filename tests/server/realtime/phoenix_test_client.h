#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <optional>

// A bare Phoenix channel client for tests: sends messages, keeps everything it receives in order
// (as {topic, event, payload, ref, join_ref} objects, whichever framing the socket speaks) and
// waits for the messages a test expects.
class PhoenixTestClient : public QObject
{
    Q_OBJECT
public:
    explicit PhoenixTestClient(QString vsn = QStringLiteral("1.0.0"), QObject *parent = nullptr);

    // Connects to ws://127.0.0.1:<port><path>?apikey=…&vsn=…; true when the handshake
    // succeeded, even if the server has closed the socket again since.
    bool open(quint16 port, const QString &apiKey, const QString &path = QStringLiteral("/realtime/v1/websocket"));
    // Waits until the server has closed the socket; the close code, or nothing if it stayed open.
    std::optional<int> waitForClose(int timeoutMs = 3000);

    // Sends one message and returns its ref.
    QString send(const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef = {});
    // Joins `topic` for postgres_changes with the given entries; returns the reply's payload.
    QJsonObject join(const QString &topic, const QJsonValue &accessToken, const QJsonArray &changes);
    // The reply to the message sent with `ref`, or an empty object after the time-out.
    QJsonObject replyTo(const QString &ref, int timeoutMs = 3000);

    using Predicate = std::function<bool(const QJsonObject &message)>;
    // The first received message that satisfies `predicate`, waiting for it if need be.
    std::optional<QJsonObject> waitFor(const Predicate &predicate, int timeoutMs = 3000);
    // Every message received so far on `topic` with `event`.
    QList<QJsonObject> received(const QString &topic, const QString &event) const;
    // Waits for the first change event on `topic` whose record (or old record) has this id.
    std::optional<QJsonObject> waitForChange(const QString &topic, int id, int timeoutMs = 3000);

private:
    void onText(const QString &text);

    QString m_vsn;
    QWebSocket m_socket;
    QList<QJsonObject> m_messages;
    int m_nextRef = 1;
    bool m_handshakeDone = false;
};
