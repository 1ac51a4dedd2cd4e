// How long an insert by one client takes to reach another client's table stream, both signed in
// as the same user against the local server on loopback (server and clients share this
// process's one event loop, as they share the machine). The goal is a p50 under 20 ms. The
// insert's own REST round trip is measured beside it as the baseline.

#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "server/local_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The values repeat as n grows but stay valid: n = 30 gives the amount 30.5 and day 30 % 28 + 1 =
// 3, padded to 2026-08-03, and no n from 0 up goes past day 28.
QJsonObject transaction(int n)
{
    return {{QStringLiteral("amount"), n % 100 + 0.5},
            {QStringLiteral("type"), QStringLiteral("expense")},
            {QStringLiteral("category"), QStringLiteral("餐饮")},
            {QStringLiteral("time"), QStringLiteral("2026-08-%1T12:00:00").arg(n % 28 + 1, 2, 10, QChar(u'0'))}};
}

// Handles events on this thread while it waits, because the server and both clients need this same
// loop to get anywhere; a plain sleep would stall them. A condition that already holds returns
// true without handling any event; false means the time limit passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A server on a free loopback port and two clients of one user, as on two devices.
struct TwoDevices
{
    TwoDevices()
    {
        LocalServerOptions options;
        options.dataDir = dir.filePath(QStringLiteral("data"));
        options.port = 0;
        server = std::make_unique<LocalServer>(options);
        // Has to come before the clients are made: port 0 leaves the choice of port to the system,
        // so the address is known only once the server listens.
        if (!server->start())
            qFatal("the local server did not start");
        watcher = std::make_unique<BackendClient>(server->url(), server->anonKey(), &watcherCredentials);
        writer = std::make_unique<BackendClient>(server->url(), server->anonKey(), &writerCredentials);
        // The sign-up has to finish first, since the writer then signs in to the account it
        // creates.
        QCoro::waitFor(watcher->auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("secret-123")));
        QCoro::waitFor(
            writer->auth().signInWithPassword(QStringLiteral("bench@example.com"), QStringLiteral("secret-123")));
    }

    // Members are destroyed from the bottom up, so the clients go before the credential stores
    // they point to, then the server, and its data folder last.
    QTemporaryDir dir;
    std::unique_ptr<LocalServer> server;
    MemoryCredentialStore watcherCredentials;
    MemoryCredentialStore writerCredentials;
    std::unique_ptr<BackendClient> watcher;
    std::unique_ptr<BackendClient> writer;
};

void reportPercentiles(benchmark::State &state, std::vector<double> latenciesMs)
{
    if (latenciesMs.empty())
        return;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // With 200 samples this is index 100 of the sorted list, and the p90 below is index 180.
    state.counters["p50_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["p90_ms"] = latenciesMs[latenciesMs.size() * 9 / 10];
}

void insertReachesOtherStream(benchmark::State &state)
{
    TwoDevices devices;
    auto stream = devices.watcher->streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
    int deliveries = 0;
    QObject::connect(stream.get(), &TableStream::delivered, [&] { ++deliveries; });
    // The stream's opening list counts as a delivery too; waiting for it here keeps it from being
    // taken for the arrival of the first insert.
    if (!waitUntil([&] { return deliveries == 1; })) {
        state.SkipWithError("the stream did not deliver its first list");
        return;
    }

    std::vector<double> latencies;
    int n = 0;
    for (auto _ : state) {
        const int before = deliveries;
        QElapsedTimer clock;
        clock.start();
        // The insert's own answer is not awaited; the clock stops at the watcher's next delivery.
        devices.writer->from(QStringLiteral("transactions")).insert(transaction(++n)).execute();
        if (!waitUntil([&] { return deliveries > before; })) {
            state.SkipWithError("a change did not arrive");
            return;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        // The benchmark library takes seconds, while the percentiles are kept in milliseconds:
        // 0.012 here is 12 there.
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000);
    }
    reportPercentiles(state, std::move(latencies));
}

void insertRoundTrip(benchmark::State &state)
{
    TwoDevices devices;
    std::vector<double> latencies;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // waitFor keeps the event loop running until the writer has its answer; no stream is open
        // in this baseline.
        QCoro::waitFor(devices.writer->from(QStringLiteral("transactions")).insert(transaction(++n)).execute());
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000);
    }
    reportPercentiles(state, std::move(latencies));
}

} // namespace

BENCHMARK(insertRoundTrip)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(insertReachesOtherStream)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
