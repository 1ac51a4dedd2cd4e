/*
 * Pairs each accepted client socket with its own upstream socket and relays between them. Client
 * bytes gather in the connection's pending buffer until a request is complete; then its first line
 * is recorded and the rule decides its fate. Answers are copied back without being parsed.
 * Everything is driven by socket signals, so the proxy needs a running event loop.
 */
#include "intercepting_proxy.h"

#include <QRegularExpression>
#include <QTcpSocket>

// Lives until the proxy is destroyed, even after its sockets have disconnected.
struct InterceptingProxy::Connection
{
    QTcpSocket *client = nullptr;
    QTcpSocket *upstream = nullptr;
    QByteArray pending; // client bytes not yet passed on: the start of an incomplete request
    bool held = false;
};

InterceptingProxy::InterceptingProxy(QUrl upstream, QObject *parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
{
    connect(&m_server, &QTcpServer::newConnection, this, &InterceptingProxy::onNewConnection);
    // Port 0 lets the system choose a free port, which url() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the proxy could not listen: %s", qPrintable(m_server.errorString()));
}

InterceptingProxy::~InterceptingProxy()
{
    for (Connection *connection : std::as_const(m_connections)) {
        delete connection->client; // and the upstream socket, its child
        delete connection;
    }
}

QUrl InterceptingProxy::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void InterceptingProxy::onNewConnection()
{
    // Takes every waiting client, since several may be queued by the time the slot runs.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *connection = new Connection{client, new QTcpSocket(client), {}, false};
        m_connections.append(connection);
        connection->upstream->connectToHost(m_upstream.host(), quint16(m_upstream.port()));
        connect(client, &QTcpSocket::readyRead, this, [this, connection] { onClientBytes(connection); });
        // Client bytes may arrive before the upstream is connected. They are left unread then, so
        // this signal has to trigger the reading.
        connect(connection->upstream, &QTcpSocket::connected, this, [this, connection] { onClientBytes(connection); });
        connect(connection->upstream, &QTcpSocket::readyRead, client,
                [connection] { connection->client->write(connection->upstream->readAll()); });
        connect(connection->upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, connection->upstream, &QTcpSocket::disconnectFromHost);
    }
}

void InterceptingProxy::onClientBytes(Connection *connection)
{
    if (connection->held || connection->upstream->state() != QAbstractSocket::ConnectedState)
        return; // bytes wait in the client socket until the upstream is connected
    connection->pending += connection->client->readAll();

    // Pass on whole requests (head and Content-Length body), so each is judged before any of
    // it goes out.
    static const QRegularExpression contentLength(QStringLiteral("\r\ncontent-length:[ \t]*([0-9]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // One read may hold several requests, so the loop runs until what remains is incomplete or the
    // rule stops it.
    while (true) {
        const qsizetype headEnd = connection->pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = connection->pending.left(headEnd);
        const QRegularExpressionMatch length = contentLength.match(QString::fromLatin1(head));
        // A head of 100 bytes with Content-Length 20 gives 100 + 4 + 20 = 124, the 4 being the
        // blank-line separator. Without the header the body counts as empty.
        const qsizetype size = headEnd + 4 + (length.hasMatch() ? length.captured(1).toLongLong() : 0);
        if (connection->pending.size() < size)
            return;

        const QByteArray requestLine = head.left(head.indexOf("\r\n"));
        // Recorded before the rule is asked, so stalled and dropped requests are listed too.
        m_requestLines.append(requestLine);
        switch (m_rule ? m_rule(requestLine) : Action::Forward) {
        case Action::Stall:
            connection->held = true;
            return;
        case Action::Drop:
            // Closes at once; the client's disconnected signal then closes the upstream side as
            // well.
            connection->client->abort();
            return;
        case Action::Forward:
            connection->upstream->write(connection->pending.left(size));
            connection->pending.remove(0, size);
        }
    }
}
