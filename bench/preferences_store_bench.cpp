// Saving a 30 MB snapshot through the preferences store. The interface thread only starts the
// write; the UTF-8 conversion, the file write and the sync to disk run on the store's worker.
// Measured side by side in one run: the time the caller is held by setString, a deep copy of
// the same text (what a store that copied the value on the caller would cost at the least), and
// the whole write until it is on disk.

#include "core/store/preferences_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qsizetype snapshotLength = 30'000'000;

QString snapshotText()
{
    QString text;
    text.reserve(snapshotLength);
    while (text.size() < snapshotLength)
        text += QStringLiteral("{\"id\":%1,\"category\":\"餐饮\",\"amount\":12.5},")
                    .arg(text.size());
    return text;
}

// Time spent inside setString before it hands back its task.
void callerHeldBySetString(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    const QString text = snapshotText();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto pending = store.setString(QStringLiteral("cache_transactions"), text);
        const auto held = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(held).count());
        QCoro::waitFor(std::move(pending));
    }
}
BENCHMARK(callerHeldBySetString)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
