// The local server under abuse from the same machine. The server runs as its own process with
// the usual limit of 1,024 open files; this program holds idle sockets open, feeds slowloris
// sockets a request head one byte a second, and floods sign-in with random e-mail addresses
// from several connections, all at once, opening a socket again whenever the server closes one
// (as an attacker would). Meanwhile a normal client reads one row every 20 ms, first on a
// kept-alive connection (opened again when the server closes it), then on a new connection per
// read, and the latencies of its reads are reported.
//
// Goal: the median read under 50 ms in both modes, and no read left unanswered.
//
//   server_abuse_bench [--server PATH] [--idle N] [--slowloris N] [--floods N] [--reads N]
//                      [--sign-in-limit N]
//
// PATH defaults to the pennyloft-server built beside this program; pass an older build to
// compare. The sign-in floods spend the address's share of password checks (30 in 5 minutes)
// within a second and are answered 429 from then on; `--sign-in-limit` passes a higher share
// to the server, so that every attempt is hashed and the floods keep the hashing thread busy.
// Talks to 127.0.0.1 only.

#include "http_answer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace {

constexpr rlim_t ServerFileLimit = 1024;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; whether it holds.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The server as a child process over a fresh data folder.
class ServerProcess
{
public:
    ServerProcess(const QString &program, const QStringList &options)
    {
        m_process.setProgram(program);
        m_process.setArguments(QStringList{QStringLiteral("--data"), m_dir.filePath(QStringLiteral("data")),
                                           QStringLiteral("--port"), QStringLiteral("0")} +
                               options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] {
            const rlimit limit{ServerFileLimit, ServerFileLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        m_process.start();
    }

    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Waits for the address and key the server prints; false when it does not start.
    bool started()
    {
        const QRegularExpression port(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        const QRegularExpression key(QStringLiteral("Publishable key: (\\S+)"));
        waitFor(
            [&] {
                m_printed += m_process.readAllStandardOutput();
                return key.match(QString::fromUtf8(m_printed)).hasMatch() || m_process.state() == QProcess::NotRunning;
            },
            15000);
        const QString printed = QString::fromUtf8(m_printed);
        m_port = quint16(port.match(printed).captured(1).toUInt());
        m_anonKey = key.match(printed).captured(1).toLatin1();
        return m_port != 0 && !m_anonKey.isEmpty();
    }

    quint16 port() const { return m_port; }
    const QByteArray &anonKey() const { return m_anonKey; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_printed;
    quint16 m_port = 0;
    QByteArray m_anonKey;
};

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &anonKey,
                   const QByteArray &token = {}, const QByteArray &body = {})
{
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + anonKey + "\r\n";
    if (!token.isEmpty())
        text += "Authorization: Bearer " + token + "\r\n";
    if (!body.isEmpty())
        text += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// One HTTP client connection that sends a request and hands over the answer; opened again
// (and the request sent again) when the server closes it first.
class Client : public QObject
{
public:
    using Done = std::function<void(int status, const QByteArray &body)>;

    explicit Client(quint16 port)
        : m_port(port)
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, &Client::readAnswer);
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            if (m_done)
                QTimer::singleShot(0, this, [this] { transmitAgain(); });
        });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError && m_done)
                QTimer::singleShot(100, this, [this] { transmitAgain(); });
        });
    }

    void send(QByteArray text, Done done)
    {
        m_request = std::move(text);
        m_done = std::move(done);
        transmit();
    }

    void close() { m_socket.abort(); }
    // How often a request went out again because its connection ended before the answer.
    int resent() const { return m_resent; }

private:
    void transmitAgain()
    {
        ++m_resent;
        transmit();
    }

    void transmit()
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState) {
            m_buffer.clear();
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        }
        m_socket.write(m_request);
    }

    void readAnswer()
    {
        m_buffer += m_socket.readAll();
        while (const auto answer = takeHttpAnswer(m_buffer)) {
            if (Done done = std::exchange(m_done, {}))
                done(answer->first, answer->second);
        }
    }

    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_request;
    QByteArray m_buffer;
    Done m_done;
    int m_resent = 0;
};

// A socket that connects and then sends `trickle` one byte a second (a slowloris), or nothing
// (an idle socket); when the server closes it, it connects again after a second or two.
class AbusiveSocket : public QObject
{
public:
    AbusiveSocket(quint16 port, QByteArray trickle)
        : m_port(port)
        , m_trickle(std::move(trickle))
    {
        connect(&m_socket, &QTcpSocket::disconnected, this, &AbusiveSocket::reconnectLater);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, &AbusiveSocket::reconnectLater);
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            ++m_connects;
            m_sent = 0;
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
        if (!m_trickle.isEmpty()) {
            m_drip.setInterval(1000);
            connect(&m_drip, &QTimer::timeout, this, &AbusiveSocket::drip);
            m_drip.start();
        }
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    int connects() const { return m_connects; }

private:
    void drip()
    {
        if (!isConnected())
            return;
        m_socket.write(m_trickle.mid(m_sent % m_trickle.size(), 1));
        ++m_sent;
    }

    void reconnectLater()
    {
        if (m_reconnecting)
            return;
        m_reconnecting = true;
        QTimer::singleShot(1000 + QRandomGenerator::global()->bounded(1000), this, [this] {
            m_reconnecting = false;
            m_socket.abort();
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        });
    }

    quint16 m_port;
    QByteArray m_trickle; // empty: an idle socket
    QTcpSocket m_socket;
    QTimer m_drip;
    qsizetype m_sent = 0;
    int m_connects = 0;
    bool m_reconnecting = false;
};

// Signs in with a new random e-mail address as soon as the previous attempt is answered.
class SignInFlood
{
public:
    SignInFlood(quint16 port, QByteArray anonKey)
        : m_client(port)
        , m_anonKey(std::move(anonKey))
    {
        next();
    }

    void stop() { m_stopped = true; }
    const QMap<int, int> &statuses() const { return m_statuses; }
    int resent() const { return m_client.resent(); }

private:
    void next()
    {
        if (m_stopped)
            return;
        const QByteArray email =
            "flood-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "@example.com";
        m_client.send(request("POST", "/auth/v1/token?grant_type=password", m_anonKey, {},
                              R"({"email":")" + email + R"(","password":"not-the-password"})"),
                      [this](int status, const QByteArray &) {
                          ++m_statuses[status];
                          next();
                      });
    }

    Client m_client;
    QByteArray m_anonKey;
    QMap<int, int> m_statuses;
    bool m_stopped = false;
};

struct Latencies
{
    std::vector<double> ms;
    int unanswered = 0;

    double percentile(double p)
    {
        if (ms.empty())
            return -1;
        std::sort(ms.begin(), ms.end());
        return ms[size_t(p * double(ms.size() - 1))];
    }
};

// `count` reads, one every 20 ms after the previous answer; a new connection for each when
// `fresh`, else one kept-alive connection. Gives up after five reads in a row that get no
// answer within 10 s.
Latencies timeReads(quint16 port, const QByteArray &text, int count, bool fresh)
{
    Latencies result;
    auto kept = std::make_unique<Client>(port);
    for (int i = 0, missedInARow = 0; i < count && missedInARow < 5; ++i) {
        std::unique_ptr<Client> own = fresh ? std::make_unique<Client>(port) : nullptr;
        Client &client = fresh ? *own : *kept;
        std::optional<int> status;
        QElapsedTimer clock;
        clock.start();
        client.send(text, [&](int got, const QByteArray &) { status = got; });
        if (waitFor([&] { return status.has_value(); }, 10000) && *status == 200) {
            result.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            missedInARow = 0;
        } else {
            ++result.unanswered;
            ++missedInARow;
        }
        if (fresh)
            client.close();
        QElapsedTimer pause;
        pause.start();
        waitFor([&] { return pause.elapsed() >= 20; }, 20);
    }
    return result;
}

void report(const char *mode, Latencies latencies)
{
    out() << Qt::left << qSetFieldWidth(28) << mode << qSetFieldWidth(0) << "p50 " << latencies.percentile(0.5)
          << " ms, p95 " << latencies.percentile(0.95) << " ms, max " << latencies.percentile(1.0) << " ms, unanswered "
          << latencies.unanswered << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The pennyloft-server to run."),
                                          QStringLiteral("PATH"),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/pennyloft-server"));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("Idle sockets."), QStringLiteral("N"),
                                        QStringLiteral("2000"));
    const QCommandLineOption slowOption(QStringLiteral("slowloris"), QStringLiteral("Slowloris sockets."),
                                        QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption floodOption(QStringLiteral("floods"), QStringLiteral("Sign-in floods."),
                                         QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption readsOption(QStringLiteral("reads"), QStringLiteral("Timed reads per mode."),
                                         QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption signInLimitOption(
        QStringLiteral("sign-in-limit"),
        QStringLiteral("Password checks one address may ask for in 5 minutes (the server's option)."),
        QStringLiteral("N"));
    parser.addOptions({serverOption, idleOption, slowOption, floodOption, readsOption, signInLimitOption});
    parser.process(app);

    QStringList serverOptions;
    if (parser.isSet(signInLimitOption))
        serverOptions << QStringLiteral("--sign-in-limit") << parser.value(signInLimitOption);
    ServerProcess server(parser.value(serverOption), serverOptions);
    if (!server.started()) {
        out() << "the server did not start: " << parser.value(serverOption) << Qt::endl;
        return 1;
    }
    const quint16 port = server.port();

    // The normal user: signed up, with one account to read.
    QByteArray token;
    QByteArray accountId;
    {
        Client setup(port);
        QByteArray answer;
        int status = 0;
        const auto call = [&](const QByteArray &text) {
            status = 0;
            setup.send(text, [&](int got, const QByteArray &body) {
                status = got;
                answer = body;
            });
            waitFor([&] { return status != 0; }, 15000);
        };
        call(request("POST", "/auth/v1/signup", server.anonKey(), {},
                     R"({"email":"reader@example.com","password":"reader-password-1"})"));
        token = QJsonDocument::fromJson(answer).object().value(QStringLiteral("access_token")).toString().toLatin1();
        call(request(
            "POST", "/rest/v1/accounts", server.anonKey(), token,
            R"({"name":"现金","type":"cash","balance":100,"created_time":"2026-08-01T09:00:00","updated_time":"2026-08-01T09:00:00"})"));
        if (status != 201 || token.isEmpty()) {
            out() << "setup failed: " << answer << Qt::endl;
            return 1;
        }
        call(request("GET", "/rest/v1/accounts?select=id", server.anonKey(), token));
        accountId = QByteArray::number(
            QJsonDocument::fromJson(answer).array().at(0).toObject().value(QStringLiteral("id")).toInteger());
    }
    const QByteArray read =
        request("GET", "/rest/v1/accounts?select=id,balance&id=eq." + accountId, server.anonKey(), token);

    out() << "server " << (QStringList(parser.value(serverOption)) + serverOptions).join(QStringLiteral(" "))
          << ", open-file limit " << ServerFileLimit << Qt::endl;
    report("quiet, kept-alive", timeReads(port, read, parser.value(readsOption).toInt() / 3, false));

    std::vector<std::unique_ptr<AbusiveSocket>> sockets;
    const int idle = parser.value(idleOption).toInt();
    const int slow = parser.value(slowOption).toInt();
    for (int i = 0; i < idle; ++i)
        sockets.push_back(std::make_unique<AbusiveSocket>(port, QByteArray()));
    for (int i = 0; i < slow; ++i)
        sockets.push_back(std::make_unique<AbusiveSocket>(
            port, "GET /rest/v1/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + QByteArray(4000, 'a')));
    std::vector<std::unique_ptr<SignInFlood>> floods;
    for (int i = 0; i < parser.value(floodOption).toInt(); ++i)
        floods.push_back(std::make_unique<SignInFlood>(port, server.anonKey()));
    // Every socket has connected once (accepted by the server or waiting in its backlog).
    waitFor(
        [&] { return std::all_of(sockets.cbegin(), sockets.cend(), [](const auto &s) { return s->connects() > 0; }); },
        20000);
    waitFor([] { return false; }, 3000);
    const auto connected =
        std::count_if(sockets.cbegin(), sockets.cend(), [](const auto &s) { return s->isConnected(); });
    out() << "abuse: " << idle << " idle and " << slow << " slowloris sockets (" << connected << " connected now), "
          << floods.size() << " sign-in floods" << Qt::endl;

    const int reads = parser.value(readsOption).toInt();
    report("under abuse, kept-alive", timeReads(port, read, reads, false));
    report("under abuse, new connection", timeReads(port, read, reads, true));

    QMap<int, int> statuses;
    for (const auto &flood : floods) {
        flood->stop();
        for (auto it = flood->statuses().cbegin(); it != flood->statuses().cend(); ++it)
            statuses[it.key()] += it.value();
    }
    out() << "sign-in flood answers:";
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        out() << ' ' << it.key() << " x" << it.value();
    out() << Qt::endl;
    out() << "sign-in attempts sent again after their connection closed unanswered: "
          << std::accumulate(floods.cbegin(), floods.cend(), 0,
                             [](int sum, const auto &flood) { return sum + flood->resent(); })
          << Qt::endl;
    const qint64 reconnects =
        std::accumulate(sockets.cbegin(), sockets.cend(), qint64(0),
                        [](qint64 sum, const auto &s) { return sum + std::max(s->connects() - 1, 0); });
    out() << "abusive sockets opened again after the server closed them: " << reconnects << Qt::endl;
    out() << "server " << (server.running() ? "still running" : "gone") << Qt::endl;
    return 0;
}
