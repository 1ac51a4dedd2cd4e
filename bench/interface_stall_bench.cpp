// How long the interface thread stands still while the embedded backend works. The program's
// start-up (AppRoot with the embedded server) runs as in the window; a timer ticks every 5 ms on
// the main thread while the client signs in (an argon2id hash on the server, about 250 ms) or
// reads a table of 20,000 rows, and the longest gap between two ticks is reported.
//
// Goal: with the server on its own thread the gaps stay near one frame (16 ms) whatever the
// server does; only the client's own work (decoding the reply) remains on the main thread.

#include "app/app_root.h"
#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QString kEmail = QStringLiteral("stall@example.com");
const QString kPassword = QStringLiteral("secret-123");
constexpr int kRows = 20000;

// Ticks every 5 ms on the calling thread and keeps the longest time between two ticks.
class GapMeter
{
public:
    GapMeter()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }

    double longestMs() const { return std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

// The program wired as at start-up over a temporary data folder, with one signed-up user.
struct Program
{
    QTemporaryDir dir;
    std::unique_ptr<AppRoot> root;

    Program()
    {
        AppRoot::Options options;
        options.dataDir = dir.path();
        options.credentials = std::make_unique<MemoryCredentialStore>();
        root = std::make_unique<AppRoot>(std::move(options));
        QCoro::waitFor(root->start());
        QCoro::waitFor(root->client()->auth().signUp(kEmail, kPassword));
    }
};

QJsonObject accountRow(int i)
{
    return {{"name", QStringLiteral("account %1").arg(i)},
            {"type", "bank"},
            {"balance", i},
            {"currency", "CNY"},
            {"created_time", "2025-01-01T08:00:00"},
            {"updated_time", "2025-01-01T08:00:00"}};
}

void report(benchmark::State &state, const std::vector<double> &gaps)
{
    state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
}

void signInStall(benchmark::State &state)
{
    Program program;
    AuthClient &auth = program.root->client()->auth();
    std::vector<double> gaps;
    for (auto _ : state) {
        QCoro::waitFor(auth.signOut());
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(auth.signInWithPassword(kEmail, kPassword));
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        gaps.push_back(meter.longestMs());
    }
    report(state, gaps);
}
BENCHMARK(signInStall)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void largeReadStall(benchmark::State &state)
{
    Program program;
    BackendClient &client = *program.root->client();
    QJsonArray rows;
    for (int i = 0; i < kRows; ++i)
        rows.append(accountRow(i));
    QCoro::waitFor(client.from(QStringLiteral("accounts")).insert(rows).execute());
    std::vector<double> gaps;
    for (auto _ : state) {
        GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        const QJsonArray read = QCoro::waitFor(client.from(QStringLiteral("accounts")).select().list());
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        gaps.push_back(meter.longestMs());
        if (read.size() != kRows)
            state.SkipWithError("the read did not return every row");
    }
    report(state, gaps);
}
BENCHMARK(largeReadStall)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
