// The two statistics aggregations over a ledger of 100,000 transactions, as the collection
// delivers it (rows read through TransactionModel::fromJson, local times, newest first): the
// category totals of one month, the month-by-month totals, and both, as the statistics screen
// recomputes them on every delivery. Goal: both together under 10 ms.

#include "features/statistics/models/expense_aggregation.h"

#include <QJsonObject>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Three years of transactions, mostly expenses over a dozen categories, some of them written
// with blanks around them or left out.
QList<TransactionModel> ledger(int count)
{
    const QStringList categories{QStringLiteral("餐饮"),   QStringLiteral("交通"), QStringLiteral("购物"),
                                 QStringLiteral(" 餐饮 "), QStringLiteral("娱乐"), QStringLiteral("住房"),
                                 QStringLiteral("医疗"),   QStringLiteral("通讯"), QStringLiteral("日用"),
                                 QStringLiteral("数码"),   QStringLiteral("旅行"), QStringLiteral("")};
    const QStringList types{QStringLiteral("expense"), QStringLiteral("expense"), QStringLiteral("expense"),
                            QStringLiteral("expense"), QStringLiteral("income"),  QStringLiteral("transfer")};
    const QDateTime newest(QDate(2026, 12, 15), QTime(22, 0));
    QList<TransactionModel> transactions;
    transactions.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject row{
            {QStringLiteral("id"), count - i},
            {QStringLiteral("from_account"), 1 + i % 6},
            {QStringLiteral("to_account"), 1 + (i + 1) % 6},
            {QStringLiteral("amount"), 1 + (i * 37 % 5000) / 10.0},
            {QStringLiteral("type"), types.at(i % types.size())},
            {QStringLiteral("time"), newest.addSecs(-qint64(i) * 950).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}};
        if (i % 17 != 0)
            row.insert(QStringLiteral("category"), categories.at(i % categories.size()));
        transactions.append(TransactionModel::fromJson(row));
    }
    return transactions;
}

const QList<TransactionModel> &hundredThousand()
{
    static const QList<TransactionModel> transactions = ledger(100'000);
    return transactions;
}

void BM_CategoryExpenses(benchmark::State &state)
{
    const QList<TransactionModel> &transactions = hundredThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(categoryExpenses(transactions, 2026, 8));
}

void BM_MonthlyTrend(benchmark::State &state)
{
    const QList<TransactionModel> &transactions = hundredThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(monthlyTrend(transactions));
}

void BM_BothAggregations(benchmark::State &state)
{
    const QList<TransactionModel> &transactions = hundredThousand();
    for (auto _ : state) {
        benchmark::DoNotOptimize(categoryExpenses(transactions, 2026, 8));
        benchmark::DoNotOptimize(monthlyTrend(transactions));
    }
}

} // namespace

BENCHMARK(BM_CategoryExpenses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyTrend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothAggregations)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
