// The two statistics aggregations over a ledger of 100,000 transactions, as the collection
// delivers it (rows read through TransactionModel::fromJson, local times, newest first): the
// category totals of one month, the month-by-month totals, and both, as the statistics screen
// recomputes them on every delivery. Goal: both together under 10 ms.

#include "features/statistics/models/expense_aggregation.h"

#include <QJsonObject>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Three years of transactions, mostly expenses over a dozen categories, some of them written
// with blanks around them or left out.
QList<TransactionModel> ledger(int count)
{
    const QStringList categories{u"餐饮"_s, u"交通"_s, u"购物"_s, u" 餐饮 "_s, u"娱乐"_s, u"住房"_s,
                                 u"医疗"_s, u"通讯"_s, u"日用"_s, u"数码"_s, u"旅行"_s, u""_s};
    const QStringList types{u"expense"_s, u"expense"_s, u"expense"_s, u"expense"_s, u"income"_s, u"transfer"_s};
    const QDateTime newest(QDate(2026, 12, 15), QTime(22, 0));
    QList<TransactionModel> transactions;
    transactions.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject row{{u"id"_s, count - i},
                        {u"from_account"_s, 1 + i % 6},
                        {u"to_account"_s, 1 + (i + 1) % 6},
                        {u"amount"_s, 1 + (i * 37 % 5000) / 10.0},
                        {u"type"_s, types.at(i % types.size())},
                        {u"time"_s, newest.addSecs(-qint64(i) * 950).toString(u"yyyy-MM-ddTHH:mm:ss"_s)}};
        if (i % 17 != 0)
            row.insert(u"category"_s, categories.at(i % categories.size()));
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
