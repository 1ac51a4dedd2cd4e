// How the server's HTTP layer closes a connection whose client may still be sending: the answer
// goes out, the server's sending half closes, and what the client still sends is read and
// dropped, within a time and a byte bound, so that the client reads the answer rather than a
// reset. The clients are blocking clients of the system's sockets that do not read while they
// send, as urllib, fetch and supabase-js do; Qt's own socket would take the server's half-close
// for the end of the whole connection.

#include "server/http/http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QtConcurrent>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

using namespace std::chrono_literals;

namespace {

// More than the loopback's socket buffers on both ends hold, so that the client is still
// sending when the server answers.
constexpr qsizetype LargeBody = 32 * 1024 * 1024;

const QByteArray tooLargeDetails = QByteArrayLiteral("the request body is larger than this server accepts");

HttpLimits testLimits()
{
    HttpLimits limits;
    limits.maxConnections = 4;
    limits.maxBodyBytes = 1024;
    limits.headerTimeout = 10s;
    limits.bodyTimeout = 10s;
    limits.idleTimeout = 10s;
    limits.lingerTimeout = 10s;
    return limits;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One blocking connection to the server on the loopback.
class BlockingClient
{
public:
    explicit BlockingClient(quint16 port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // No call waits for ever when the server does not do what it should.
        const timeval timeout{10, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~BlockingClient() { ::close(m_socket); }
    BlockingClient(const BlockingClient &) = delete;
    BlockingClient &operator=(const BlockingClient &) = delete;

    bool connected() const { return m_connected; }

    // Sends every byte, reading nothing meanwhile; the system's error when the connection
    // breaks first, else empty.
    QString send(const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written =
                ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written < 0)
                return systemError();
            sent += written;
        }
        return {};
    }

    // Reads until the server ends its stream; the system's error when the connection breaks
    // first, else empty. What was read is in received().
    QString readToEnd()
    {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t read = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (read == 0)
                return {};
            if (read < 0)
                return systemError();
            m_received.append(buffer, read);
        }
    }
    const QByteArray &received() const { return m_received; }

    // The server has neither closed nor sent anything on this connection.
    bool quietAndOpen()
    {
        char byte = 0;
        return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    int m_socket;
    bool m_connected = false;
    QByteArray m_received;
};

// Runs the blocking work on a thread of its own while the server goes on serving on this one,
// in an event loop that, unlike QTest::qWaitFor's, does not sleep between its rounds.
template<typename Work>
auto whileServing(Work work)
{
    QFuture<std::invoke_result_t<Work>> done = QtConcurrent::run(std::move(work));
    QFutureWatcher<std::invoke_result_t<Work>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(done);
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    if (!done.isFinished())
        loop.exec();
    return done.result(); // the client's own time-outs end it, should the loop have given up
}

// The status line and the body of the one answer in `received`.
QPair<QByteArray, QByteArray> answerIn(const QByteArray &received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    const QByteArray head = received.left(headEnd);
    const qsizetype lengthAt = head.toLower().indexOf("content-length: ");
    const qsizetype length =
        lengthAt < 0 ? -1 : head.mid(lengthAt + 16, head.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong();
    if (received.size() != headEnd + 4 + length)
        return {head.left(head.indexOf("\r\n")), {}};
    return {head.left(head.indexOf("\r\n")), received.mid(headEnd + 4)};
}

QByteArray tooLargeRequest(const QByteArray &framing, const QByteArray &body)
{
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n" + body;
}

} // namespace

class HttpTearDownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { m_server.reset(); }

    // The whole request goes out in one go, without waiting for "100 Continue"; the answer
    // arrives whole, with its reason, and the connection ends cleanly.
    void clientStillSendingItsBodyReadsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("request");

        const QByteArray body(LargeBody, 'x');
        QTest::newRow("length") << tooLargeRequest("Content-Length: " + QByteArray::number(body.size()) + "\r\n", body);
        QTest::newRow("chunked") << tooLargeRequest(
            "Transfer-Encoding: chunked\r\n", QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
    }
    void clientStillSendingItsBodyReadsTheAnswer()
    {
        QFETCH(QByteArray, request);
        startServer(testLimits());
        BlockingClient client(m_port);
        QVERIFY(client.connected());

        const auto [sendError, readError] = whileServing([&] {
            const QString sent = client.send(request);
            return std::pair(sent, client.readToEnd());
        });
        QVERIFY2(sendError.isEmpty(), qPrintable(sendError));
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        const auto [statusLine, body] = answerIn(client.received());
        QCOMPARE(statusLine, QByteArray("HTTP/1.1 413 Content Too Large"));
        QVERIFY(client.received().contains("\r\nConnection: close\r\n"));
        const QJsonObject error = QJsonDocument::fromJson(body).object();
        QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("413"));
        QCOMPARE(error.value(QStringLiteral("details")).toString().toUtf8(), tooLargeDetails);
        QCOMPARE(m_handled, 0);
    }

    // A client that has its answer but keeps its end open holds a place under the cap, but no
    // longer than the linger time.
    void lingeringConnectionCountsUntilItsTimeRunsOut()
    {
        HttpLimits limits = testLimits();
        limits.lingerTimeout = 400ms;
        startServer(limits);
        BlockingClient client(m_port);
        QVERIFY(client.connected());
        QElapsedTimer sinceAnswer;
        const QString readError = whileServing([&] {
            client.send(tooLargeRequest("Content-Length: 5000000\r\n", {}));
            const QString error = client.readToEnd();
            sinceAnswer.start();
            return error;
        });
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        QCOMPARE(answerIn(client.received()).first, QByteArray("HTTP/1.1 413 Content Too Large"));
        QCOMPARE(m_server->connectionCount(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 0, 5000);
        QVERIFY2(sinceAnswer.elapsed() >= 300, qPrintable(QString::number(sinceAnswer.elapsed())));
    }

    // A client that goes on sending past the byte bound is cut off.
    void lingeringEndsPastItsByteBound()
    {
        HttpLimits limits = testLimits();
        limits.maxLingerBytes = 1024 * 1024;
        startServer(limits);
        BlockingClient client(m_port);
        QVERIFY(client.connected());
        const QByteArray body(LargeBody, 'x');
        const QString sendError = whileServing([&] {
            return client.send(tooLargeRequest("Content-Length: " + QByteArray::number(body.size()) + "\r\n", body));
        });
        QVERIFY(!sendError.isEmpty());
        QTRY_COMPARE(m_server->connectionCount(), 0);
    }

    // Past the cap, a connection that only waits for its client to close goes before an idle
    // one: it has nothing more to give.
    void lingeringConnectionIsPushedOutFirst()
    {
        startServer(testLimits());
        std::vector<std::unique_ptr<BlockingClient>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<BlockingClient>(m_port));
            QVERIFY(idle.back()->connected());
        }
        QTRY_COMPARE(m_server->connectionCount(), 3);
        BlockingClient answered(m_port);
        QVERIFY(answered.connected());
        whileServing([&] {
            answered.send(tooLargeRequest("Content-Length: 5000000\r\n", {}));
            return answered.readToEnd();
        });
        QCOMPARE(m_server->connectionCount(), 4);

        BlockingClient newcomer(m_port);
        QVERIFY(newcomer.connected());
        const QString readError = whileServing([&] {
            newcomer.send("GET /ok HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            return newcomer.readToEnd();
        });
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        QCOMPARE(answerIn(newcomer.received()).first, QByteArray("HTTP/1.1 200 OK"));
        for (const auto &client : idle)
            QVERIFY(client->quietAndOpen());
    }

private:
    void startServer(const HttpLimits &limits)
    {
        m_handled = 0;
        m_server = std::make_unique<HttpServer>(
            [this](const IncomingRequest &, const HttpResponder &responder) {
                ++m_handled;
                HttpReply reply;
                reply.body = "ok";
                responder.send(reply);
            },
            limits);
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    int m_handled = 0;
};

QTEST_GUILESS_MAIN(HttpTearDownTest)
#include "tst_http_tear_down.moc"
