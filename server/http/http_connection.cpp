#include "server/http/http_connection.h"

#include "server/http/http_server.h"
#include "server/http/socket_shutdown.h"
#include "server/server_log.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return QByteArrayLiteral("Continue");
    case 200:
        return QByteArrayLiteral("OK");
    case 201:
        return QByteArrayLiteral("Created");
    case 204:
        return QByteArrayLiteral("No Content");
    case 206:
        return QByteArrayLiteral("Partial Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 406:
        return QByteArrayLiteral("Not Acceptable");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 409:
        return QByteArrayLiteral("Conflict");
    case 413:
        return QByteArrayLiteral("Content Too Large");
    case 416:
        return QByteArrayLiteral("Range Not Satisfiable");
    case 422:
        return QByteArrayLiteral("Unprocessable Content");
    case 429:
        return QByteArrayLiteral("Too Many Requests");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 501:
        return QByteArrayLiteral("Not Implemented");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    case 505:
        return QByteArrayLiteral("HTTP Version Not Supported");
    default:
        return QByteArrayLiteral("Status");
    }
}

// An answer of the HTTP layer itself, in PostgREST's error shape.
HttpReply layerError(int status, const QByteArray &reason, const QString &hint = {})
{
    return HttpReply::json(status,
                           QJsonObject{{QStringLiteral("code"), QString::number(status)},
                                       {QStringLiteral("message"), QString::fromLatin1(reasonPhrase(status))},
                                       {QStringLiteral("details"), QString::fromLatin1(reason)},
                                       {QStringLiteral("hint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint)}});
}

bool isWebSocketUpgrade(const HttpHead &head)
{
    return head.method == "GET" && head.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer &server)
    : QObject(&server) // a connection waiting for its deferred deletion goes with the server
    , m_socket(socket)
    , m_server(server)
{
    m_socket->setParent(this);
    // What the socket takes in while a request is handled or its head is read: the kernel holds
    // the rest, so a client cannot make the server buffer more than this.
    m_socket->setReadBufferSize(m_server.limits().maxHeaderBytes + 4);
    setState(State::Idle, m_server.limits().idleTimeout.count());
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_state == State::Idle && m_buffer.isEmpty())
            m_deadline = m_server.now() + m_server.limits().idleTimeout.count();
        else if (m_state == State::Closing)
            closeSendingWhenWritten();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_server.forget(this); });
}

HttpConnection::~HttpConnection()
{
    if (m_socket)
        m_socket->disconnect(this);
}

QTcpSocket *HttpConnection::releaseSocket()
{
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->setParent(nullptr);
    socket->setReadBufferSize(0);
    m_state = State::Closing;
    m_deadline = 0;
    return socket;
}

bool HttpConnection::isIdle() const
{
    return m_state == State::Idle && m_buffer.isEmpty() && m_socket->bytesToWrite() == 0;
}

bool HttpConnection::isReceiving() const
{
    return m_state == State::ReadingHead || m_state == State::ReadingBody ||
        (m_state == State::Idle && !m_buffer.isEmpty());
}

void HttpConnection::setState(State state, qint64 timeoutMs)
{
    m_state = state;
    m_since = m_server.now();
    m_deadline = timeoutMs > 0 ? m_since + timeoutMs : 0;
}

void HttpConnection::checkTimeout(qint64 now)
{
    if (m_deadline == 0 || now < m_deadline)
        return;
    switch (m_state) {
    case State::ReadingHead:
        refuse(408, QByteArrayLiteral("the request head did not arrive in time"));
        break;
    case State::ReadingBody:
        refuse(408, QByteArrayLiteral("the request body did not arrive in time"));
        break;
    case State::Idle:
    case State::Closing:
    case State::Handling:
        abort();
        break;
    }
}

void HttpConnection::abort()
{
    m_socket->disconnect(this);
    m_socket->abort();
    m_server.forget(this);
}

void HttpConnection::process()
{
    if (m_processing)
        return; // the loop below is already running further up the stack
    m_processing = true;
    while (step()) {}
    m_processing = false;
}

bool HttpConnection::step()
{
    switch (m_state) {
    case State::Idle:
    case State::ReadingHead:
        return readHead();
    case State::ReadingBody:
        return readBody();
    case State::Handling:
        return false;
    case State::Closing:
        return discardWhileClosing();
    }
    return false;
}

bool HttpConnection::readHead()
{
    // While the head arrives the socket keeps every byte of it, so that a WebSocket upgrade can
    // be handed over whole. A request that follows a pipelined one starts in m_buffer instead.
    if (m_buffer.isEmpty() && !m_socket->isTransactionStarted()) {
        m_socket->startTransaction();
        m_headInTransaction = true;
    }
    m_buffer += m_socket->readAll();
    if (m_buffer.isEmpty())
        return false;
    if (m_state == State::Idle)
        setState(State::ReadingHead, m_server.limits().headerTimeout.count());

    const qsizetype end = m_buffer.indexOf("\r\n\r\n", m_scanFrom);
    if (end < 0) {
        if (m_buffer.size() > m_server.limits().maxHeaderBytes) {
            refuse(431, QByteArrayLiteral("the request line and headers are too large"));
            return false;
        }
        m_scanFrom = std::max<qsizetype>(0, m_buffer.size() - 3);
        return false;
    }
    if (end + 4 > m_server.limits().maxHeaderBytes) {
        refuse(431, QByteArrayLiteral("the request line and headers are too large"));
        return false;
    }

    auto parsed = parseHttpHead(QByteArrayView(m_buffer).first(end));
    if (auto *error = std::get_if<HttpHeadError>(&parsed)) {
        refuse(error->status, error->reason);
        return false;
    }
    m_head = std::get<HttpHead>(std::move(parsed));
    m_scanFrom = 0;

    if (isWebSocketUpgrade(m_head)) {
        const QByteArray path = m_head.target.left(m_head.target.indexOf('?'));
        if (QUrl::fromPercentEncoding(path) != m_server.m_webSocketPath) {
            refuse(404, QByteArrayLiteral("no WebSocket service at this path"));
            return false;
        }
        if (!m_headInTransaction || !m_socket->isTransactionStarted()) {
            refuse(400, QByteArrayLiteral("a WebSocket upgrade must be the first request on its connection"));
            return false;
        }
        m_socket->rollbackTransaction();
        m_server.upgrade(this);
        return false;
    }
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_headInTransaction = false;
    m_buffer.remove(0, end + 4);

    auto framing = bodyFramingOf(m_head);
    if (auto *error = std::get_if<HttpHeadError>(&framing)) {
        refuse(error->status, error->reason);
        return false;
    }
    m_framing = std::get<BodyFraming>(framing);
    m_keepAlive = m_head.http11 ? !m_head.headerHasToken("connection", "close")
                                : m_head.headerHasToken("connection", "keep-alive");
    if (m_framing.kind == BodyFraming::Kind::Length && m_framing.length > m_server.limits().maxBodyBytes) {
        refuse(413, QByteArrayLiteral("the request body is larger than this server accepts"));
        return false;
    }
    if (m_framing.kind == BodyFraming::Kind::Chunked)
        m_chunked.emplace(m_server.limits().maxBodyBytes);
    if (m_framing.kind != BodyFraming::Kind::None && m_head.http11 &&
        m_head.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    setState(State::ReadingBody, m_server.limits().bodyTimeout.count());
    return true;
}

bool HttpConnection::readBody()
{
    m_buffer += m_socket->readAll();
    switch (m_framing.kind) {
    case BodyFraming::Kind::None:
        dispatch({});
        return true;
    case BodyFraming::Kind::Length:
        if (m_buffer.size() < m_framing.length)
            return false;
        {
            QByteArray body = m_buffer.left(m_framing.length);
            m_buffer.remove(0, m_framing.length);
            dispatch(std::move(body));
        }
        return true;
    case BodyFraming::Kind::Chunked:
        switch (m_chunked->feed(m_buffer)) {
        case ChunkedBody::Status::NeedMore:
            return false;
        case ChunkedBody::Status::Malformed:
            refuse(400, QByteArrayLiteral("malformed chunked body"));
            return false;
        case ChunkedBody::Status::TooLarge:
            refuse(413, QByteArrayLiteral("the request body is larger than this server accepts"));
            return false;
        case ChunkedBody::Status::Done: {
            QByteArray body = m_chunked->takeBody();
            m_chunked.reset();
            dispatch(std::move(body));
            return true;
        }
        }
    }
    return false;
}

void HttpConnection::dispatch(QByteArray body)
{
    IncomingRequest request;
    request.method = m_head.method;
    const qsizetype question = m_head.target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(question < 0 ? m_head.target : m_head.target.left(question));
    request.query = question < 0 ? QByteArray() : m_head.target.mid(question + 1);
    request.headers = std::move(m_head.headers);
    request.body = std::move(body);
    request.peer = m_socket->peerAddress();

    setState(State::Handling, 0);
    const quint64 number = ++m_requestNumber;
    try {
        m_server.m_handler(request, HttpResponder(this, number));
    } catch (const std::exception &error) {
        qCWarning(lcServer, "pennyloft-server: request to %s failed: %s", qPrintable(request.path), error.what());
        deliver(
            number,
            HttpReply::json(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Internal server error")}}));
    }
}

void HttpConnection::deliver(quint64 requestNumber, const HttpReply &reply)
{
    if (m_state != State::Handling || requestNumber != m_requestNumber)
        return;
    writeReply(reply, m_head.method == "HEAD", !m_keepAlive);
    if (!m_keepAlive) {
        closeAfterWriting();
        return;
    }
    becomeIdle();
    if (!m_processing)
        process(); // a reply sent later: go on with what has arrived meanwhile
}

void HttpConnection::becomeIdle()
{
    setState(State::Idle, m_server.limits().idleTimeout.count());
    m_head = {};
    m_framing = {};
}

void HttpConnection::writeReply(const HttpReply &reply, bool head, bool close)
{
    QByteArray text =
        QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    const bool hasBody = reply.status != 204 && reply.status != 304;
    if (hasBody) {
        text += "Content-Type: " + reply.contentType + "\r\n";
        text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    for (const auto &[name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    if (close)
        text += "Connection: close\r\n";
    else if (!m_head.http11)
        text += "Connection: keep-alive\r\n";
    text += "\r\n";
    m_socket->write(text);
    // Written on its own, a long body is handed to the socket's buffer as it is, not copied.
    if (hasBody && !head && !reply.body.isEmpty())
        m_socket->write(reply.body);
}

void HttpConnection::refuse(int status, const QByteArray &reason)
{
    writeReply(layerError(status, reason), false, true);
    closeAfterWriting();
}

void HttpConnection::closeAfterWriting()
{
    // The client may not read what is left to send, nor ever close: either way the connection
    // goes at the deadline.
    setState(State::Closing, m_server.limits().lingerTimeout.count());
    m_buffer.clear();
    m_chunked.reset();
    // A head read in a transaction would otherwise keep every byte read from now on.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_headInTransaction = false;
    closeSendingWhenWritten();
    discardWhileClosing(); // what is already in the socket's buffer
}

void HttpConnection::closeSendingWhenWritten()
{
    if (m_sendingClosed || m_socket->bytesToWrite() > 0)
        return;
    m_sendingClosed = true;
    if (!shutDownSending(m_socket->socketDescriptor()))
        abort();
}

bool HttpConnection::discardWhileClosing()
{
    // Read out, not skipped: reading what the socket holds is what lets it take in more.
    if (m_socket->isOpen())
        m_discarded += m_socket->readAll().size();
    if (m_discarded > m_server.limits().maxLingerBytes)
        abort();
    return false;
}

HttpResponder::HttpResponder(HttpConnection *connection, quint64 requestNumber)
    : m_connection(connection)
    , m_requestNumber(requestNumber)
{}

void HttpResponder::send(const HttpReply &reply) const
{
    if (m_connection)
        m_connection->deliver(m_requestNumber, reply);
}
