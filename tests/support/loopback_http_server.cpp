/*
 * Runs a small HTTP server on the loopback interface that records requests and answers them as a
 * handler decides, including stalled, broken and slow replies. Each socket carries its own state
 * as dynamic properties: its index, the bytes received so far and whether it was answered. Data
 * may arrive in pieces, so onReadyRead collects it until a request is complete, and then calls the
 * handler and sendReply once. A connection serves one request at most.
 */
#include "loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // No port is given, so the system picks a free one; hostAndPort() reports it.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
}

QString LoopbackHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LoopbackHttpServer::baseAddress() const
{
    return QStringLiteral("http://") + hostAndPort();
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // The size before the append is the index of the entry added next, so the socket can find
        // its own flag later.
        socket->setProperty("connectionIndex", m_tlsConnections.size());
        m_tlsConnections.append(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Whatever arrives after the first request, or after a stalled reply, is ignored.
    if (socket->property("answered").toBool())
        return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);

    // A TLS ClientHello starts with the handshake record type 0x16.
    if (buffer.startsWith('\x16')) {
        m_tlsConnections[socket->property("connectionIndex").toInt()] = true;
        socket->setProperty("answered", true);
        socket->abort();
        return;
    }

    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing header gives 0, so the request is complete without a body. With a length of 5 and
    // 3 bytes after the blank line, the method returns and waits for the next readyRead.
    const qsizetype bodyLength = request.headers.value("content-length").toLongLong();
    if (buffer.size() - headerEnd - 4 < bodyLength)
        return;
    request.body = buffer.mid(headerEnd + 4, bodyLength);

    socket->setProperty("answered", true);
    m_requests.append(request);
    sendReply(socket, m_handler ? m_handler(request) : Reply{});
}

void LoopbackHttpServer::sendReply(QTcpSocket *socket, const Reply &reply)
{
    // The socket stays open without an answer, so the client is left waiting.
    if (reply.stall)
        return;
    // Raw bytes replace the whole response, status line included. flush() comes first because
    // abort() discards what is still waiting to be written.
    if (!reply.raw.isEmpty()) {
        socket->write(reply.raw);
        socket->flush();
        socket->abort();
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\nConnection: close\r\n";
    // Without a length the client can tell the end of the body only by the connection closing.
    if (reply.announceLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");

    if (reply.chunkSize <= 0) {
        socket->write(reply.body);
        // Closes only after the pending bytes are written, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    // Drip the body so the client sees several progress reports.
    auto *timer = new QTimer(socket);
    timer->setInterval(reply.chunkDelay);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket,
            [guard, timer, body = reply.body, size = reply.chunkSize, sent = qsizetype(0)]() mutable {
                if (!guard)
                    return;
                // mid() stops at the end of the body: 10 bytes in chunks of 4 go out as 4, 4 and
                // 2, and sent reaches 12, which ends the timer.
                guard->write(body.mid(sent, size));
                sent += size;
                if (sent >= body.size()) {
                    timer->stop();
                    guard->disconnectFromHost();
                }
            });
    timer->start();
}
