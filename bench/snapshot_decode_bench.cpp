// Decoding the transactions snapshot: the JSON array text kept in the preferences store, turned
// into TransactionModel records when a collection starts. The goal is 100,000 rows in under
// 100 ms. The JSON parse alone and the row conversion alone are measured beside the whole, so
// the figures can be read as shares of one run on any machine; fastDecodeSnapshot is the path
// the collections take (simdjson), decodeSnapshot the Qt JSON baseline. storeToRecords is the
// whole start from the file: the snapshot read as UTF-8 bytes and parsed as it is, beside
// storeToRecordsThroughText, the same through a QString (UTF-8 to QString on reading, back to
// UTF-8 for the parser), the way snapshots went before.

#include "core/records/parsed_rows.h"
#include "core/store/preferences_store.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Rows shaped as the backend delivers them, with every kind of entry, nulls and the owner column.
QByteArray snapshotText(int rows)
{
    static const char *const categories[] = {"餐饮", "交通", "购物", "工资", "计入预算"};
    QByteArray text = "[";
    for (int i = 0; i < rows; ++i) {
        const int kind = i % 3; // expense, income, transfer
        const int second = i % 60;
        text += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(1000000 + i) +
            ",\"user_id\":\"0d9c5e52-2f4e-4c1b-9a43-1d7a3c7b9f10\"" +
            ",\"from_account\":" + (kind == 1 ? QByteArray("null") : QByteArray::number(i % 7 + 1)) +
            ",\"to_account\":" + (kind == 0 ? QByteArray("null") : QByteArray::number(i % 5 + 1)) +
            ",\"amount\":" + QByteArray::number((i % 9973) / 100.0 + 1, 'g', 17) + ",\"type\":\"" +
            (kind == 0       ? "expense"
                 : kind == 1 ? "income"
                             : "transfer") +
            "\"" + ",\"category\":\"" + categories[i % 5] + "\"" +
            ",\"description\":" + (i % 4 ? QByteArray("null") : QByteArray("\"午饭 和同事\"")) + ",\"time\":\"2025-" +
            QByteArray::number(i % 12 + 1).rightJustified(2, '0') + "-" +
            QByteArray::number(i % 28 + 1).rightJustified(2, '0') +
            "T12:34:" + QByteArray::number(second).rightJustified(2, '0') + (i % 2 ? ".123456" : "") + "\"}";
    }
    return text + "]";
}

QList<TransactionModel> toRecords(const QJsonArray &array)
{
    QList<TransactionModel> records;
    records.reserve(array.size());
    for (const QJsonValue &entry : array)
        records.append(TransactionModel::fromJson(entry.toObject()));
    return records;
}

void parseOnly(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void convertOnly(benchmark::State &state)
{
    const QJsonArray array = QJsonDocument::fromJson(snapshotText(int(state.range(0)))).array();
    for (auto _ : state)
        benchmark::DoNotOptimize(toRecords(array));
    state.SetItemsProcessed(state.iterations() * array.size());
}

void decodeSnapshot(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(toRecords(QJsonDocument::fromJson(text).array()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What the collections do: simdjson parses the text and each row goes straight to fromJson,
// with the transactions clean-up check on every row. False when a row did not convert.
bool convertFast(const QByteArray &text, qsizetype expectedRows)
{
    const auto idAboveLimit = [](const JsonRow &row) {
        const RowValue id = row.value(QLatin1String("id"));
        return id.kind == RowValue::Kind::Number && id.number > 2000000000000.0;
    };
    QList<TransactionModel> records;
    const ParsedRowsOutcome outcome = convertParsedRows(
        text, idAboveLimit, [&records](const JsonRow &row) { records.append(TransactionModel::fromJson(row)); },
        [&records](qsizetype entries) { records.reserve(entries); });
    benchmark::DoNotOptimize(records);
    return outcome == ParsedRowsOutcome::Converted && records.size() == expectedRows;
}

void fastDecodeSnapshot(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)));
    for (auto _ : state) {
        if (!convertFast(text, state.range(0)))
            state.SkipWithError("the snapshot did not convert");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

const QString snapshotKey = QStringLiteral("cache_transactions");

void storeToRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    QCoro::waitFor(store.setUtf8Text(snapshotKey, snapshotText(int(state.range(0)))));
    for (auto _ : state) {
        const std::optional<QByteArray> text = QCoro::waitFor(store.getUtf8Text(snapshotKey));
        if (!text || !convertFast(*text, state.range(0)))
            state.SkipWithError("the snapshot did not convert");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void storeToRecordsThroughText(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    QCoro::waitFor(store.setUtf8Text(snapshotKey, snapshotText(int(state.range(0)))));
    for (auto _ : state) {
        const std::optional<QString> text = QCoro::waitFor(store.getString(snapshotKey));
        if (!text || !convertFast(text->toUtf8(), state.range(0)))
            state.SkipWithError("the snapshot did not convert");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(parseOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(convertOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeSnapshot)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fastDecodeSnapshot)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(storeToRecords)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(storeToRecordsThroughText)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the store's reads are awaited on an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
