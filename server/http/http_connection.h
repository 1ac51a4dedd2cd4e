#pragma once

#include "server/http/chunked_body.h"
#include "server/http/http_head.h"
#include "server/http/http_reply.h"

#include <QByteArray>
#include <QObject>

#include <optional>

class HttpServer;
class QTcpSocket;

// One client connection of the HttpServer: reads a request within the size and time limits,
// hands it to the server's handler, writes the reply, and starts over on a kept-alive
// connection. A connection that breaks a limit is answered with the status that says so
// (408, 413, 431, …) and closed. Closing, it sends its last answer, ends its sending half and
// reads and drops what the client still sends (within HttpLimits' linger bounds) until the
// client closes too: closed outright, a connection with unread bytes is reset, and a client
// still sending its body might lose the answer with it (RFC 9112, section 9.6).
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, HttpServer &server);
    ~HttpConnection() override;

    // Waiting for a request, holding none of one, and with every byte of the last reply sent:
    // closing it loses the client nothing.
    bool isIdle() const;
    // Part of a request has arrived, but not all of it.
    bool isReceiving() const;
    // Its last answer has gone out and its sending half is closed; it only waits for the
    // client to close. Closing it outright may cost the client no more than a reset.
    bool isLingering() const { return m_state == State::Closing && m_sendingClosed; }
    // When it became idle, when its request began to arrive, or when it began to close
    // (server clock, ms).
    qint64 since() const { return m_since; }

    void checkTimeout(qint64 now);
    // Closes at once, without a word to the client.
    void abort();
    // The reply to request `requestNumber`, unless the connection has moved on or closed.
    void deliver(quint64 requestNumber, const HttpReply &reply);
    // Hands the socket over (to the WebSocket side), with the bytes of the upgrade request
    // still unread in it; the connection is done.
    QTcpSocket *releaseSocket();

private:
    enum class State
    {
        Idle,
        ReadingHead,
        ReadingBody,
        Handling,
        Closing
    };

    void process();
    // One step of reading; false when it has to wait for more bytes or the handler.
    bool step();
    bool readHead();
    bool readBody();
    void dispatch(QByteArray body);
    void writeReply(const HttpReply &reply, bool head, bool close);
    // Answers with an error status and closes.
    void refuse(int status, const QByteArray &reason);
    void closeAfterWriting();
    // Ends the sending half once every byte of the answer has left the socket's buffer.
    void closeSendingWhenWritten();
    // Reads and drops what arrives while closing; false, as there is never a request to go on with.
    bool discardWhileClosing();
    void becomeIdle();
    void setState(State state, qint64 timeoutMs);

    QTcpSocket *m_socket;
    HttpServer &m_server;
    State m_state = State::Idle;
    QByteArray m_buffer; // bytes read and not yet used
    qsizetype m_scanFrom = 0; // where the search for the end of the head resumes
    bool m_headInTransaction = false; // the socket can give back every byte of this request
    HttpHead m_head;
    BodyFraming m_framing;
    std::optional<ChunkedBody> m_chunked;
    bool m_keepAlive = true;
    quint64 m_requestNumber = 0;
    bool m_processing = false;
    qint64 m_since = 0;
    qint64 m_deadline = 0; // 0: none
    bool m_sendingClosed = false; // closing: the sending half is shut
    qint64 m_discarded = 0; // closing: bytes read and dropped
};
