// What one delivery of a 100,000-row transactions list costs the interface thread, and how long
// it takes until the list is shown. The collection converts the rows and encodes the snapshot
// on worker threads; the records' conversion alone is the baseline for both figures.

#include "made_up_transactions.h"

#include "core/state/collection_snapshot.h"
#include "core/store/preferences_store.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRows = 100000;

class StreamSource
{
public:
    std::unique_ptr<TableStream> open()
    {
        auto stream = std::make_unique<TableStream>();
        current = stream.get();
        return stream;
    }
    TableStream *current = nullptr;
};

void recordsConversionBaseline(benchmark::State &state)
{
    const RowList rows = madeUpTransactionRows(kRows);
    for (auto _ : state) {
        QList<TransactionModel> records;
        records.reserve(rows.size());
        convertRowTexts(rows, [&records](const JsonRow &row) { records.append(TransactionModel::fromJson(row)); });
        benchmark::DoNotOptimize(records);
    }
}

void snapshotEncodingOffThread(benchmark::State &state)
{
    const RowList rows = madeUpTransactionRows(kRows);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = rows.toJsonText();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["snapshot_MB"] = double(bytes) / 1e6;
}

// A transactions collection following a fake stream, over an empty preferences folder.
struct Following
{
    QTemporaryDir dir;
    PreferencesStore store{dir.path()};
    StreamSource streams;
    TransactionsProvider transactions{[this] {
                                          return CollectionSource{[this] { return streams.open(); },
                                                                  &store,
                                                                  QStringLiteral("cache_transactions"),
                                                                  {}};
                                      },
                                      10s};

    Following()
    {
        while (!streams.current)
            QCoreApplication::processEvents(); // the snapshot step (none here) comes first
    }
};

void deliveryOnInterfaceThread(benchmark::State &state)
{
    Following following;
    const RowList rows = madeUpTransactionRows(kRows);
    for (auto _ : state)
        Q_EMIT following.streams.current->delivered(rows);
    // Outside the timed loop: let the conversions finish before the collection goes away.
    while (following.transactions.value().size() != kRows)
        QCoreApplication::processEvents();
}

void deliveryUntilShown(benchmark::State &state)
{
    Following following;
    const RowList rows = madeUpTransactionRows(kRows);
    for (auto _ : state) {
        bool shown = false;
        const auto connection =
            QObject::connect(&following.transactions, &ObservableState::changed, [&shown] { shown = true; });
        Q_EMIT following.streams.current->delivered(rows);
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(connection);
    }
}

} // namespace

BENCHMARK(recordsConversionBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotEncodingOffThread)->Unit(benchmark::kMillisecond);
BENCHMARK(deliveryOnInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(deliveryUntilShown)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
