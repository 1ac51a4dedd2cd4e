#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>

class QTcpSocket;

// A small HTTP/1.1 peer on 127.0.0.1 for tests. Each request is answered by a handler and the
// connection is closed afterwards. Replies can stall, drip their body in chunks, leave out
// the length, or be raw bytes, so clients can be tried against misbehaving servers.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool stall = false; // read the request, then never answer
        bool announceLength = true; // false: no Content-Length, the end is the closed connection
        qsizetype chunkSize = 0; // > 0: send the body in pieces of this size
        std::chrono::milliseconds chunkDelay{5};
        QByteArray raw; // when set, sent as is instead of a formed reply, then the
            // connection is reset, as by a peer that breaks off
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit LoopbackHttpServer(Handler handler = {}, QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    quint16 port() const { return m_server.serverPort(); }
    QString hostAndPort() const; // "127.0.0.1:<port>"
    QString baseAddress() const; // "http://127.0.0.1:<port>"

    const QList<Request> &requests() const { return m_requests; }
    // One entry per connection in the order they were accepted: true when the peer opened
    // with a TLS handshake (such a connection is closed without an answer).
    const QList<bool> &tlsConnections() const { return m_tlsConnections; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void sendReply(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QList<bool> m_tlsConnections;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Reply)
