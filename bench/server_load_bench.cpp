// The local server under load on loopback: simple reads and inserts per second from several
// keep-alive connections at once, and the time from an insert to its change event on a
// subscribed socket. The server runs on its own thread, the load on the main thread, so each
// has one core of a two-core machine. A request that does no table work (an unknown path) is
// measured beside them as the baseline of the HTTP layer alone.
//
// Goals: 5,000 reads/s and 2,000 inserts/s with 8 connections; event latency p50 under 5 ms.
// Every phase is bounded by a fixed request count and a time limit, and talks to 127.0.0.1 only.

#include "http_answer.h"
#include "server/local_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBatchTimeLimitMs = 20000;

// A LocalServer living on a thread of its own over a temporary data folder.
class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                LocalServerOptions options;
                options.dataDir = m_dir.filePath(QStringLiteral("data"));
                options.port = 0;
                m_server = std::make_unique<LocalServer>(options);
                QString error;
                if (!m_server->start(&error))
                    qFatal("the local server did not start: %s", qPrintable(error));
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_server->port(); }

    // CPU time the server's thread has used so far, in nanoseconds (0 where it cannot be read).
    // Other programs on a busy machine take wall time from the server but not this.
    qint64 cpuTimeNs()
    {
        qint64 ns = 0;
#ifdef Q_OS_LINUX
        QMetaObject::invokeMethod(
            &m_context,
            [&ns] {
                timespec now{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
                ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
            },
            Qt::BlockingQueuedConnection);
#endif
        return ns;
    }
    QByteArray anonKey() const
    {
        return m_server->anonKey().toLatin1();
    }

private:
    QTemporaryDir m_dir;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<LocalServer> m_server;
};

// One keep-alive HTTP/1.1 connection that sends a request when the previous answer is in.
class KeepAliveConnection : public QObject
{
public:
    using Done = std::function<void(int status, const QByteArray &body)>;

    explicit KeepAliveConnection(quint16 port)
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, &KeepAliveConnection::onReadyRead);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForConnected(5000))
            qFatal("cannot connect to the local server");
    }

    void send(const QByteArray &request, Done done)
    {
        m_done = std::move(done);
        m_socket.write(request);
    }

private:
    void onReadyRead()
    {
        m_buffer += m_socket.readAll();
        while (const auto answer = takeHttpAnswer(m_buffer)) {
            if (Done done = std::exchange(m_done, {}))
                done(answer->first, answer->second);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    Done m_done;
};

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &anonKey,
                   const QByteArray &token = {}, const QByteArray &body = {}, const QByteArray &extraHeaders = {})
{
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + anonKey + "\r\n";
    if (!token.isEmpty())
        text += "Authorization: Bearer " + token + "\r\n";
    if (!body.isEmpty())
        text += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + extraHeaders + "\r\n" + body;
}

// Sends `count` requests over `connections` connections, each sending its next one as soon as
// its previous answer is in; false when not all were answered with `expectedStatus` in time.
bool runBatch(std::vector<std::unique_ptr<KeepAliveConnection>> &connections, int count,
              const std::function<QByteArray(int index)> &makeRequest, int expectedStatus)
{
    int sent = 0;
    int answered = 0;
    bool allExpected = true;
    QEventLoop loop;
    std::function<void(KeepAliveConnection *)> next = [&](KeepAliveConnection *connection) {
        if (sent == count)
            return;
        connection->send(makeRequest(sent++), [&, connection](int status, const QByteArray &) {
            allExpected = allExpected && status == expectedStatus;
            if (++answered == count)
                loop.quit();
            else
                next(connection);
        });
    };
    for (auto &connection : connections)
        next(connection.get());
    QTimer::singleShot(kBatchTimeLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return answered == count && allExpected;
}

struct Fixture
{
    mutable ServerThread server;
    QByteArray anonKey = server.anonKey();
    QByteArray token;
    QByteArray accountId;

    Fixture()
    {
        std::vector<std::unique_ptr<KeepAliveConnection>> one;
        one.push_back(std::make_unique<KeepAliveConnection>(server.port()));
        QByteArray answer;
        auto call = [&](const QByteArray &text, int status) {
            QEventLoop loop;
            bool ok = false;
            one.front()->send(text, [&](int got, const QByteArray &body) {
                ok = got == status;
                answer = body;
                loop.quit();
            });
            QTimer::singleShot(kBatchTimeLimitMs, &loop, &QEventLoop::quit);
            loop.exec();
            if (!ok)
                qFatal("setup request failed: %s", answer.constData());
        };
        call(request("POST", "/auth/v1/signup", anonKey, {},
                     R"({"email":"bench@example.com","password":"bench-password-1"})"),
             200);
        token = QJsonDocument::fromJson(answer).object().value(QStringLiteral("access_token")).toString().toLatin1();
        call(
            request(
                "POST", "/rest/v1/accounts", anonKey, token,
                R"({"name":"现金","type":"cash","balance":100,"created_time":"2026-08-01T09:00:00","updated_time":"2026-08-01T09:00:00"})",
                "Prefer: return=representation\r\nAccept: application/vnd.pgrst.object+json\r\n"),
            201);
        accountId =
            QByteArray::number(QJsonDocument::fromJson(answer).object().value(QStringLiteral("id")).toInteger());
    }

    std::vector<std::unique_ptr<KeepAliveConnection>> connections(int count) const
    {
        std::vector<std::unique_ptr<KeepAliveConnection>> list;
        for (int i = 0; i < count; ++i)
            list.push_back(std::make_unique<KeepAliveConnection>(server.port()));
        return list;
    }

    // Each row's description names its index, so an event can be told apart from earlier ones.
    QByteArray insertRequest(int index) const
    {
        const QByteArray body = R"({"from_account":)" + accountId + R"(,"amount":)" +
            QByteArray::number(index % 500 + 1) + R"(,"type":"expense","category":"餐饮","description":"row-)" +
            QByteArray::number(index) + R"(","time":"2026-08-01T12:30:00"})";
        return request("POST", "/rest/v1/transactions", anonKey, token, body, "Prefer: return=minimal\r\n");
    }
};

// Made on first use and ended in main(), while the application object still exists.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

constexpr int kBatch = 200; // requests per benchmark iteration

// Runs the timed loop of a throughput benchmark and reports requests per second of wall time
// and the server thread's CPU time per request, which a busy machine does not inflate.
void measureThroughput(benchmark::State &state, const std::function<bool()> &runOneBatch)
{
    const qint64 cpuBefore = fixture().server.cpuTimeNs();
    for (auto _ : state) {
        if (!runOneBatch()) {
            state.SkipWithError("requests failed or timed out");
            break;
        }
    }
    const qint64 cpuUsed = fixture().server.cpuTimeNs() - cpuBefore;
    const double requests = double(state.iterations()) * kBatch;
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (cpuUsed > 0)
        state.counters["server_cpu_us_per_req"] = double(cpuUsed) / 1000.0 / requests;
}

void unknownPathBaseline(benchmark::State &state)
{
    auto connections = fixture().connections(int(state.range(0)));
    const QByteArray text = request("GET", "/nothing/here", fixture().anonKey);
    measureThroughput(state, [&] {
        return runBatch(
            connections, kBatch, [&](int) { return text; }, 404);
    });
}

void simpleReads(benchmark::State &state)
{
    auto connections = fixture().connections(int(state.range(0)));
    const QByteArray text = request("GET", "/rest/v1/accounts?select=id,balance&id=eq." + fixture().accountId,
                                    fixture().anonKey, fixture().token);
    measureThroughput(state, [&] {
        return runBatch(
            connections, kBatch, [&](int) { return text; }, 200);
    });
}

void inserts(benchmark::State &state)
{
    auto connections = fixture().connections(int(state.range(0)));
    int next = 0;
    measureThroughput(state, [&] {
        const int first = next;
        next += kBatch;
        return runBatch(
            connections, kBatch, [&](int index) { return fixture().insertRequest(first + index); }, 201);
    });
}

// From sending an insert to its postgres_changes event on a socket subscribed to the table.
void changeEventLatency(benchmark::State &state)
{
    Fixture &f = fixture();
    QWebSocket socket;
    bool joined = false;
    QString awaited; // the description of the row whose event the loop waits for
    qint64 eventAtNs = -1;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
        if (text.contains(QLatin1String("\"event\":\"postgres_changes\"")) && text.contains(awaited))
            eventAtNs = clock.nsecsElapsed();
        else if (text.contains(QLatin1String("phx_reply")))
            joined = true;
    });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                         .arg(f.server.port())
                         .arg(QString::fromLatin1(f.anonKey))));
    QEventLoop wait;
    QObject::connect(&socket, &QWebSocket::connected, &wait, &QEventLoop::quit);
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    wait.exec();
    socket.sendTextMessage(QString::fromLatin1(
        R"({"topic":"realtime:bench","event":"phx_join","ref":"1","join_ref":"1","payload":{"access_token":")" +
        f.token + R"(","config":{"postgres_changes":[{"event":"*","schema":"public","table":"transactions"}]}}})"));
    QElapsedTimer joinClock;
    joinClock.start();
    while (!joined && joinClock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!joined) {
        state.SkipWithError("the socket could not join");
        return;
    }

    std::vector<std::unique_ptr<KeepAliveConnection>> connection = f.connections(1);
    std::vector<double> latenciesMs;
    int index = 0;
    for (auto _ : state) {
        eventAtNs = -1;
        awaited = QStringLiteral("\"description\":\"row-%1\"").arg(index);
        const qint64 sentAtNs = clock.nsecsElapsed();
        connection.front()->send(f.insertRequest(index++), [](int, const QByteArray &) {});
        QElapsedTimer limit;
        limit.start();
        while (eventAtNs < 0 && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (eventAtNs < 0) {
            state.SkipWithError("no change event within 5 s");
            break;
        }
        latenciesMs.push_back((eventAtNs - sentAtNs) / 1e6);
        state.SetIterationTime((eventAtNs - sentAtNs) / 1e9);
        // Let the insert's own answer arrive before the next one, so events do not overlap.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (latenciesMs.empty())
        return;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto percentile = [&](double p) { return latenciesMs[size_t(p * double(latenciesMs.size() - 1))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["p99_ms"] = percentile(0.99);
}

} // namespace

BENCHMARK(unknownPathBaseline)->Arg(8)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(simpleReads)->Arg(1)->Arg(8)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inserts)->Arg(1)->Arg(8)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(changeEventLatency)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
