// Merging one change event into a table stream's 100,000-row list and handing the complete list
// on, as a transactions stream does for every insert, update or delete. The goal is under 5 ms
// per event. The receiver keeps the list it was given, as a live collection does, so every
// merge pays for copying the list away from it. Re-sorting the whole list after each change is
// measured beside it as the naive baseline.

#include "core/backend/realtime/ordered_row_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString timeText(quint32 seed)
{
    return QStringLiteral("2025-%1-%2T%3:%4:00")
        .arg(seed % 12 + 1, 2, 10, QChar(u'0'))
        .arg(seed % 28 + 1, 2, 10, QChar(u'0'))
        .arg(seed % 24, 2, 10, QChar(u'0'))
        .arg(seed % 60, 2, 10, QChar(u'0'));
}

QJsonObject row(qint64 id, quint32 seed)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("user_id"), QStringLiteral("0d9c5e52-2f4e-4c1b-9a43-1d7a3c7b9f10")},
            {QStringLiteral("from_account"), qint64(seed % 7 + 1)},
            {QStringLiteral("to_account"), QJsonValue()},
            {QStringLiteral("amount"), (seed % 9973) / 100.0 + 1},
            {QStringLiteral("type"), QStringLiteral("expense")},
            {QStringLiteral("category"), QStringLiteral("餐饮")},
            {QStringLiteral("description"), QJsonValue()},
            {QStringLiteral("time"), timeText(seed)}};
}

// Rows as the initial read delivers them: newest first.
QJsonArray initialRows(int count)
{
    QList<QJsonObject> rows;
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i)
        rows.append(row(i + 1, random.generate()));
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("time")).toString() > b.value(QLatin1String("time")).toString();
    });
    QJsonArray array;
    for (const QJsonObject &entry : std::as_const(rows))
        array.append(entry);
    return array;
}

// Inserts, updates that move a row, and deletes, in turn.
QJsonObject change(int step, qint64 &nextId, QRandomGenerator &random, qint64 rowCount)
{
    switch (step % 3) {
    case 0:
        return {{QStringLiteral("type"), QStringLiteral("INSERT")},
                {QStringLiteral("record"), row(++nextId, random.generate())}};
    case 1:
        return {{QStringLiteral("type"), QStringLiteral("UPDATE")},
                {QStringLiteral("record"), row(random.bounded(rowCount) + 1, random.generate())}};
    default:
        return {{QStringLiteral("type"), QStringLiteral("DELETE")},
                {QStringLiteral("old_record"), QJsonObject{{QStringLiteral("id"), nextId--}}}};
    }
}

// keepsList: the receiver holds the delivered list until the next one arrives, so the next merge
// copies the list away from it; otherwise the receiver lets go of it before the next change.
void mergeAndDeliver(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool keepsList = state.range(1) != 0;
    OrderedRowList list = *OrderedRowList::fromArrayText(QJsonDocument(initialRows(count)).toJson(),
                                                         TableStreamOrder{QStringLiteral("time")});
    QRandomGenerator random(11);
    qint64 nextId = count;
    RowList held;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QJsonObject event = change(step++, nextId, random, count);
        state.ResumeTiming();
        list.apply(event);
        RowList delivered = list.rows();
        benchmark::DoNotOptimize(delivered);
        if (keepsList)
            held = std::move(delivered);
    }
    state.counters["rows"] = double(list.rows().size());
}

void resortAfterChange(benchmark::State &state)
{
    const int count = int(state.range(0));
    QJsonArray rows = initialRows(count);
    QList<QJsonObject> objects;
    for (const QJsonValue &value : std::as_const(rows))
        objects.append(value.toObject());
    QRandomGenerator random(11);
    for (auto _ : state) {
        objects[random.bounded(count)] = row(random.bounded(count) + 1, random.generate());
        std::stable_sort(objects.begin(), objects.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("time")).toString() > b.value(QLatin1String("time")).toString();
        });
        QJsonArray delivered;
        for (const QJsonObject &entry : std::as_const(objects))
            delivered.append(entry);
        benchmark::DoNotOptimize(delivered);
    }
}

} // namespace

BENCHMARK(mergeAndDeliver)
    ->ArgNames({"rows", "keepsList"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(resortAfterChange)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
