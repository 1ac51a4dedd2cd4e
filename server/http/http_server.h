#pragma once

#include "server/http/http_limits.h"
#include "server/http/http_responder.h"
#include "server/http/incoming_request.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class HttpConnection;
class QTcpServer;
class QWebSocketServer;

// The server's HTTP/1.1 front: reads requests within the limits of HttpLimits, hands each to
// one handler, writes the replies, and passes WebSocket upgrades on to a QWebSocketServer.
// One request per connection is handled at a time; a pipelined next one waits in the socket.
class HttpServer : public QObject
{
public:
    using Handler = std::function<void(const IncomingRequest &request, const HttpResponder &responder)>;

    HttpServer(Handler handler, HttpLimits limits, QObject *parent = nullptr);
    ~HttpServer() override;

    // The port it listens on, or 0 when it cannot.
    quint16 listen(const QHostAddress &address, quint16 port);
    // Where upgraded sockets go; their handshake is read there from the start. Only upgrades
    // of `path` are passed on; others are answered 404.
    QWebSocketServer *webSockets() const { return m_webSockets; }
    void setWebSocketPath(const QString &path) { m_webSocketPath = path; }
    qsizetype connectionCount() const { return m_connections.size(); }
    const HttpLimits &limits() const { return m_limits; }

private:
    friend class HttpConnection;

    void accept(qintptr socketDescriptor);
    // Makes room for one more connection: closes the one that has waited longest for its
    // client to close after its last answer, else the longest-idle one, else the one that has
    // taken longest to send its request. False when every connection is being answered.
    bool shedOne();
    void forget(HttpConnection *connection);
    void upgrade(HttpConnection *connection);
    void checkTimeouts();
    qint64 now() const { return m_clock.elapsed(); }

    Handler m_handler;
    HttpLimits m_limits;
    QTcpServer *m_listener = nullptr;
    QWebSocketServer *m_webSockets = nullptr;
    QString m_webSocketPath;
    QList<HttpConnection *> m_connections;
    QTimer m_sweep;
    QElapsedTimer m_clock;
};
