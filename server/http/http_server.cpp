#include "server/http/http_server.h"

#include "server/http/http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace {

// Takes each connection as the operating system hands it over, without QTcpServer's queue of
// pending connections, whose limit would stop the server accepting.
class Listener : public QTcpServer
{
public:
    Listener(std::function<void(qintptr)> accept, QObject *parent)
        : QTcpServer(parent)
        , m_accept(std::move(accept))
    {}

protected:
    void incomingConnection(qintptr socketDescriptor) override { m_accept(socketDescriptor); }

private:
    std::function<void(qintptr)> m_accept;
};

// Connections that try to get in while the system has no file descriptor left are retried after this.
constexpr std::chrono::milliseconds AcceptRetry{100};

} // namespace

HttpServer::HttpServer(Handler handler, HttpLimits limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_webSockets(new QWebSocketServer(QStringLiteral("pennyloft-server"), QWebSocketServer::NonSecureMode, this))
{
    m_clock.start();
    const qint64 shortest =
        std::min({m_limits.headerTimeout, m_limits.bodyTimeout, m_limits.idleTimeout, m_limits.lingerTimeout}).count();
    m_sweep.setInterval(std::chrono::milliseconds(std::clamp<qint64>(shortest / 4, 10, 1000)));
    connect(&m_sweep, &QTimer::timeout, this, &HttpServer::checkTimeouts);
    m_sweep.start();
}

HttpServer::~HttpServer()
{
    m_sweep.stop();
    const QList<HttpConnection *> connections = std::exchange(m_connections, {});
    qDeleteAll(connections);
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    auto *listener = new Listener([this](qintptr descriptor) { accept(descriptor); }, this);
    listener->setListenBacklogSize(1024);
    if (!listener->listen(address, port)) {
        delete listener;
        return 0;
    }
    // Out of file descriptors: make room and try again, rather than stop accepting for good.
    connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
        shedOne();
        QTimer::singleShot(AcceptRetry, listener, [listener] { listener->resumeAccepting(); });
    });
    m_listener = listener;
    return listener->serverPort();
}

void HttpServer::accept(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (m_connections.size() >= m_limits.maxConnections && !shedOne()) {
        delete socket; // every connection is being answered; this one has to wait its turn
        return;
    }
    m_connections.append(new HttpConnection(socket, *this));
}

bool HttpServer::shedOne()
{
    HttpConnection *lingering = nullptr;
    HttpConnection *oldestIdle = nullptr;
    HttpConnection *slowest = nullptr;
    const auto older = [](HttpConnection *connection, HttpConnection *than) {
        return !than || connection->since() < than->since();
    };
    for (HttpConnection *connection : std::as_const(m_connections)) {
        if (connection->isLingering() && older(connection, lingering))
            lingering = connection;
        else if (connection->isIdle() && older(connection, oldestIdle))
            oldestIdle = connection;
        else if (connection->isReceiving() && older(connection, slowest))
            slowest = connection;
    }
    HttpConnection *shed = lingering ? lingering : oldestIdle ? oldestIdle : slowest;
    if (!shed)
        return false;
    shed->abort();
    return true;
}

void HttpServer::forget(HttpConnection *connection)
{
    if (m_connections.removeOne(connection))
        connection->deleteLater();
}

void HttpServer::upgrade(HttpConnection *connection)
{
    QTcpSocket *socket = connection->releaseSocket();
    forget(connection);
    m_webSockets->handleConnection(socket);
    Q_EMIT socket->readyRead(); // the handshake is already in the socket's buffer
}

void HttpServer::checkTimeouts()
{
    const qint64 at = now();
    const QList<HttpConnection *> connections = m_connections;
    for (HttpConnection *connection : connections)
        connection->checkTimeout(at);
}
