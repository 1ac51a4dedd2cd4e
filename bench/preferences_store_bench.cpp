// Saving a 30 MB snapshot through the preferences store. The interface thread only starts the
// write; the UTF-8 conversion, the file write and the sync to disk run on the store's worker.
// Measured side by side in one run: the time the caller is held by setString, a deep copy of
// the same text (what a store that copied the value on the caller would cost at the least), and
// the whole write until it is on disk. Snapshots are written as the UTF-8 bytes the JSON
// encoder made (setUtf8Text); wholeWriteThroughText is the same write passing through a
// QString (bytes to QString, then back to UTF-8 on the worker), the way snapshots went before.

#include "core/store/preferences_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

constexpr qsizetype snapshotLength = 30'000'000;

QString snapshotText()
{
    QString text;
    text.reserve(snapshotLength);
    while (text.size() < snapshotLength)
        text += QStringLiteral("{\"id\":%1,\"category\":\"餐饮\",\"amount\":12.5},").arg(text.size());
    return text;
}

// CPU time of the calling thread. Unlike wall time it leaves out the moments the scheduler
// hands the CPU to the worker or to other programs, which on a busy machine dominate.
double threadCpuSeconds()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) * 100e-9;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
#endif
}

// Time the caller spends inside setString before it gets its task back: wall time as the
// benchmark's time, the caller's own CPU time as the counter caller_cpu_us.
void callerHeldBySetString(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    const QString base = snapshotText();
    double cpuSeconds = 0;
    for (auto _ : state) {
        // Every delivery brings a text of its own, as the live collections do.
        const QString text(base.constData(), base.size());
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto pending = store.setString(QStringLiteral("cache_transactions"), text);
        const auto held = std::chrono::steady_clock::now() - start;
        cpuSeconds += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(held).count());
        QCoro::waitFor(std::move(pending));
    }
    state.counters["caller_cpu_us"] = benchmark::Counter(cpuSeconds * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(callerHeldBySetString)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(25);

void deepCopyOfTheText(benchmark::State &state)
{
    const QString text = snapshotText();
    for (auto _ : state) {
        QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(deepCopyOfTheText)->Unit(benchmark::kMicrosecond);

void wholeWriteOnDisk(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    const QString text = snapshotText();
    for (auto _ : state)
        QCoro::waitFor(store.setString(QStringLiteral("cache_transactions"), text));
}
BENCHMARK(wholeWriteOnDisk)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the encoder's bytes to the disk, as a snapshot is saved.
void wholeWriteAsBytes(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    const QByteArray utf8 = snapshotText().toUtf8();
    for (auto _ : state)
        QCoro::waitFor(store.setUtf8Text(QStringLiteral("cache_transactions"), utf8));
}
BENCHMARK(wholeWriteAsBytes)->Unit(benchmark::kMillisecond)->Iterations(10);

void wholeWriteThroughText(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    const QByteArray utf8 = snapshotText().toUtf8();
    for (auto _ : state)
        QCoro::waitFor(store.setString(QStringLiteral("cache_transactions"), QString::fromUtf8(utf8)));
}
BENCHMARK(wholeWriteThroughText)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
