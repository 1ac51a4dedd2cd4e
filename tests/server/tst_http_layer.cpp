// The server's HTTP layer against raw sockets: requests are read within their size and time
// limits, connections past the cap push out the longest-idle ones, replies may come later
// without holding up other connections, and malformed requests are refused with the status
// that says why.

#include "server/http/http_server.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr qsizetype BigReply = 48 * 1024 * 1024;

// Sizes small enough for a test to reach them quickly; times long enough that no test but
// those about time runs into them on a busy machine.
HttpLimits testLimits()
{
    HttpLimits limits;
    limits.maxConnections = 4;
    limits.maxHeaderBytes = 4096;
    limits.maxBodyBytes = 1024;
    limits.headerTimeout = 10s;
    limits.bodyTimeout = 10s;
    limits.idleTimeout = 10s;
    return limits;
}

// A raw client connection that collects everything the server sends.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
    }

    bool connected() { return m_socket.state() == QAbstractSocket::ConnectedState || m_socket.waitForConnected(5000); }
    void write(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits until the server has sent `count` whole replies; their status lines and bodies.
    QList<QPair<QByteArray, QByteArray>> replies(int count)
    {
        static_cast<void>(
            QTest::qWaitFor([&] { return parsed().size() >= count; }, 5000)); // the caller checks how many came
        return parsed();
    }
    bool closedByServer()
    {
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    const QByteArray &received() const { return m_received; }

private:
    QList<QPair<QByteArray, QByteArray>> parsed() const
    {
        QList<QPair<QByteArray, QByteArray>> result;
        QByteArray rest = m_received;
        for (;;) {
            const qsizetype headEnd = rest.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QByteArray head = rest.left(headEnd);
            if (head.startsWith("HTTP/1.1 100")) {
                rest.remove(0, headEnd + 4);
                continue;
            }
            const qsizetype lengthAt = head.toLower().indexOf("content-length: ");
            const qsizetype length =
                lengthAt < 0 ? 0 : head.mid(lengthAt + 16, head.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong();
            if (rest.size() < headEnd + 4 + length)
                break;
            result.append({head.left(head.indexOf("\r\n")), rest.mid(headEnd + 4, length)});
            rest.remove(0, headEnd + 4 + length);
        }
        return result;
    }

    QTcpSocket m_socket;
    QByteArray m_received;
};

QByteArray get(const QByteArray &path, const QByteArray &extraHeaders = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

} // namespace

class HttpLayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startServer(testLimits()); }

    void cleanup() { m_server.reset(); }

    void keptAliveConnectionServesRequestsInOrder()
    {
        RawClient client(m_port);
        QVERIFY(client.connected());
        // Two pipelined requests, then one with a body in two parts.
        client.write(get("/a?x=1") + get("/b"));
        client.write("POST /c HTTP/1.1\r\nContent-Length: 6\r\n\r\nhel");
        QTest::qWait(50);
        client.write("lo!");
        const auto replies = client.replies(3);
        QCOMPARE(replies.size(), 3);
        QCOMPARE(replies.at(0).second, QByteArray("GET /a?x=1 "));
        QCOMPARE(replies.at(1).second, QByteArray("GET /b? "));
        QCOMPARE(replies.at(2).second, QByteArray("POST /c? hello!"));
        QVERIFY(client.isOpen());
    }

    void chunkedBodyAndContinueAreUnderstood()
    {
        RawClient client(m_port);
        QVERIFY(client.connected());
        client.write("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return client.received().startsWith("HTTP/1.1 100 Continue\r\n\r\n"); }, 5000));
        client.write("4;ext=1\r\nWiki\r\n5\r\npedia\r\n0\r\nTrailer: x\r\n\r\n" + get("/after"));
        const auto replies = client.replies(2);
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).second, QByteArray("POST /c? Wikipedia"));
        QCOMPARE(replies.at(1).second, QByteArray("GET /after? "));
    }

    void headReplyHasNoBodyAndCloseIsHonoured()
    {
        RawClient client(m_port);
        QVERIFY(client.connected());
        client.write("HEAD /h HTTP/1.1\r\n\r\n" + get("/last", "Connection: close\r\n"));
        QVERIFY(client.closedByServer());
        QVERIFY(client.received().startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(client.received().contains("Content-Length: 9\r\n\r\nHTTP/1.1 200 OK")); // the HEAD's length, no body
        QVERIFY(client.received().endsWith("Connection: close\r\n\r\nGET /last? "));
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");

        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("absolute target") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n")
                                         << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("HTTP/2") << QByteArray("GET / HTTP/2.0\r\n\r\n")
                                << QByteArray("HTTP/1.1 505 HTTP Version Not Supported");
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n")
                                       << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("blank before colon")
            << QByteArray("GET / HTTP/1.1\r\nA : b\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("length and chunked")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("two lengths") << QByteArray(
                                            "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
                                     << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
                                         << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("other coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n")
                                      << QByteArray("HTTP/1.1 501 Not Implemented");
        QTest::newRow("bad chunk size") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 104857600\r\n\r\n")
                                        << QByteArray("HTTP/1.1 413 Content Too Large");
        QTest::newRow("chunked body too large")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n401\r\n")
            << QByteArray("HTTP/1.1 413 Content Too Large");
        QTest::newRow("headers too large") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(5000, 'a') + "\r\n\r\n")
                                           << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    }
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        RawClient client(m_port);
        QVERIFY(client.connected());
        client.write(request);
        QVERIFY(client.closedByServer());
        QVERIFY2(client.received().startsWith(statusLine + "\r\n"), client.received().constData());
        QVERIFY(client.received().contains("\"code\":\"" + statusLine.mid(9, 3) + "\""));
    }

    void slowRequestsAndIdleConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("start"); // sent at once
        QTest::addColumn<QByteArray>("drip"); // then one byte of this every 50 ms
        QTest::addColumn<QByteArray>("statusLine"); // empty: closed without a word

        QTest::newRow("idle") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("idle after a reply") << get("/x") << QByteArray() << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("head a byte at a time") << QByteArray("GET / HTTP/1.1\r\nX-A: ") << QByteArray(100, 'a')
                                               << QByteArray("HTTP/1.1 408 Request Timeout");
        QTest::newRow("body a byte at a time") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 500\r\n\r\n")
                                               << QByteArray(100, 'a') << QByteArray("HTTP/1.1 408 Request Timeout");
    }
    void slowRequestsAndIdleConnectionsAreClosed()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, drip);
        QFETCH(QByteArray, statusLine);
        HttpLimits limits = testLimits();
        limits.headerTimeout = 300ms;
        limits.bodyTimeout = 300ms;
        limits.idleTimeout = 400ms;
        startServer(limits);
        RawClient client(m_port);
        QVERIFY(client.connected());
        client.write(start);
        QTimer dripper;
        qsizetype sent = 0;
        QObject::connect(&dripper, &QTimer::timeout, [&] {
            if (sent < drip.size() && client.isOpen())
                client.write(drip.mid(sent++, 1));
        });
        dripper.start(50);
        QVERIFY(client.closedByServer());
        // Bytes kept arriving the whole time; the limit is on the whole head or body.
        QVERIFY(sent < drip.size() || drip.isEmpty());
        QCOMPARE(client.received().left(statusLine.size()), statusLine);
        QCOMPARE(client.received().isEmpty(), statusLine.isEmpty());
    }

    void connectionsPastTheCapPushOutTheLongestIdle()
    {
        // Three idle connections, the oldest first; then one that is sending its head slowly.
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<RawClient>(m_port));
            QVERIFY(idle.back()->connected());
            QTest::qWait(20);
        }
        RawClient receiving(m_port);
        QVERIFY(receiving.connected());
        receiving.write("GET / HTTP/1.1\r\n");
        QVERIFY(QTest::qWaitFor([&] { return m_server->connectionCount() == 4; }, 5000));

        // Each newcomer is served, and pushes out the oldest idle connection first. The start
        // of a second request comes with its first, so that the server is reading it (and the
        // newcomer is not idle) by the time the first is answered.
        std::vector<std::unique_ptr<RawClient>> newcomers;
        for (int i = 0; i < 3; ++i) {
            newcomers.push_back(std::make_unique<RawClient>(m_port));
            RawClient &newcomer = *newcomers.back();
            QVERIFY(newcomer.connected());
            newcomer.write(get("/n") + "GET / HTTP/1.1\r\n");
            QCOMPARE(newcomer.replies(1).value(0).second, QByteArray("GET /n? "));
            QVERIFY(idle.at(i)->closedByServer());
            QVERIFY(m_server->connectionCount() <= 4);
        }
        QVERIFY(receiving.isOpen());
        // With no idle one left, the one that has taken longest over its request goes.
        RawClient last(m_port);
        QVERIFY(last.connected());
        last.write(get("/n"));
        QCOMPARE(last.replies(1).value(0).second, QByteArray("GET /n? "));
        QVERIFY(receiving.closedByServer());
        for (const auto &newcomer : newcomers)
            QVERIFY(newcomer->isOpen());
    }

    // A connection whose client has not yet taken the whole of its reply is not idle: the cap
    // pushes out a quiet one instead, and the reply arrives whole.
    void connectionWithAnUnsentReplyIsNotPushedOut()
    {
        QTcpSocket slowReader;
        slowReader.setReadBufferSize(64 * 1024); // takes no more until the test reads
        slowReader.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        QVERIFY(slowReader.waitForConnected(5000));
        slowReader.write(get("/big"));
        QVERIFY(QTest::qWaitFor([&] { return slowReader.bytesAvailable() >= 64 * 1024; }, 5000));
        QTest::qWait(20);

        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::make_unique<RawClient>(m_port));
            QVERIFY(clients.back()->connected());
            QTest::qWait(20);
        }
        QVERIFY(clients.front()->closedByServer());
        QCOMPARE(slowReader.state(), QAbstractSocket::ConnectedState);

        slowReader.setReadBufferSize(0);
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += slowReader.readAll();
                return received.endsWith('x') && received.size() >= BigReply;
            },
            20000));
        QVERIFY(received.startsWith("HTTP/1.1 200"));
        QCOMPARE(received.size() - (received.indexOf("\r\n\r\n") + 4), BigReply);
    }

    void manyIdleConnectionsLeaveRoomForARequest()
    {
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < 60; ++i)
            idle.push_back(std::make_unique<RawClient>(m_port));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::count_if(idle.begin(), idle.end(), [](const auto &client) { return client->isOpen(); }) <=
                    4;
            },
            5000));
        RawClient client(m_port);
        QVERIFY(client.connected());
        client.write(get("/ok"));
        QCOMPARE(client.replies(1).value(0).second, QByteArray("GET /ok? "));
        QVERIFY(m_server->connectionCount() <= testLimits().maxConnections);
    }

    void laterReplyHoldsUpNoOtherConnection()
    {
        RawClient waiting(m_port);
        QVERIFY(waiting.connected());
        waiting.write(get("/later") + get("/next"));
        QVERIFY(QTest::qWaitFor([&] { return m_held.size() == 1; }, 5000));

        RawClient other(m_port);
        QVERIFY(other.connected());
        other.write(get("/now"));
        QCOMPARE(other.replies(1).value(0).second, QByteArray("GET /now? "));
        QVERIFY(waiting.received().isEmpty());

        HttpReply reply;
        reply.body = "done";
        m_held.first().send(reply);
        m_held.first().send(reply); // a second reply to the same request is dropped
        const auto replies = waiting.replies(2);
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).second, QByteArray("done"));
        QCOMPARE(replies.at(1).second, QByteArray("GET /next? "));
    }

    void replyToAClosedConnectionIsDropped()
    {
        {
            RawClient client(m_port);
            QVERIFY(client.connected());
            client.write(get("/later"));
            QVERIFY(QTest::qWaitFor([&] { return m_held.size() == 1; }, 5000));
        }
        QVERIFY(QTest::qWaitFor([&] { return m_server->connectionCount() == 0; }, 5000));
        m_held.first().send(HttpReply{}); // nothing to write to, and no crash
    }

private:
    void startServer(const HttpLimits &limits)
    {
        m_held.clear();
        m_server = std::make_unique<HttpServer>(
            [this](const IncomingRequest &request, const HttpResponder &responder) {
                // "/later" is answered when the test says; everything else at once, echoing
                // method, path, query and body.
                if (request.path == QStringLiteral("/later")) {
                    m_held.append(responder);
                    return;
                }
                if (request.path == QStringLiteral("/big")) {
                    // More than the loopback's socket buffers hold, so the server still has
                    // part of it to send while the client does not read.
                    HttpReply reply;
                    reply.body = QByteArray(BigReply, 'x');
                    responder.send(reply);
                    return;
                }
                HttpReply reply;
                reply.contentType = "text/plain";
                reply.body = request.method + ' ' + request.path.toUtf8() + '?' + request.query + ' ' + request.body;
                responder.send(reply);
            },
            limits);
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    QList<HttpResponder> m_held;
};

QTEST_GUILESS_MAIN(HttpLayerTest)
#include "tst_http_layer.moc"
