// The two statistics aggregations over a ledger of 100,000 transactions, as the collection
// delivers it (rows read through TransactionModel::fromJson, local times, newest first): the
// category totals of one month, the month-by-month totals, and both, as the statistics screen
// recomputes them on every delivery. Goal: both together under 10 ms.
//
// Then the whole update of the statistics tab after one new transaction: the collection
// delivers the list with one more expense, both states recompute, and the screen's state
// rebuilds the ring's sections and the two trend charts' shapes. Goal: under 16 ms, one frame.

#include "core/state/observable_state.h"
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/statistics/models/expense_aggregation.h"
#include "features/statistics/view/statistics_dashboard_page_state.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStringList>

#include <map>
#include <memory>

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

// The transactions collection, delivering the lists the benchmark gives it.
class Transactions : public ObservableState
{
public:
    QList<TransactionModel> list;

    void deliver(QList<TransactionModel> transactions)
    {
        list = std::move(transactions);
        markData();
    }
    void restart() override {}
    TransactionListSource source()
    {
        return {this, [this]() -> const QList<TransactionModel> & { return list; }};
    }
};

void BM_StatisticsTabAfterOneNewTransaction(benchmark::State &state)
{
    const QList<TransactionModel> &before = hundredThousand();
    QList<TransactionModel> after = before;
    after.prepend(TransactionModel({.id = 100'001,
                                    .fromAccount = 1,
                                    .amount = 42.5,
                                    .type = QStringLiteral("expense"),
                                    .category = QStringLiteral("餐饮"),
                                    .time = RecordTime(QDateTime(QDate(2026, 12, 15), QTime(22, 30)))}));

    Transactions transactions;
    std::map<QDate, std::unique_ptr<CategoryExpenseProvider>> categories;
    MonthlyTrendProvider trend(transactions.source());
    StatisticsDashboardPageState screen({
        .categoryExpenses =
            [&](QDate month) {
                auto &slot = categories[month];
                if (!slot)
                    slot = std::make_unique<CategoryExpenseProvider>(transactions.source(), month);
                return slot.get();
            },
        .monthlyTrend = &trend,
        .now = [] { return QDateTime(QDate(2026, 12, 15), QTime(23, 0)); },
    });
    // The charts as the window lays them out at 440 units wide.
    for (AxisChartModel *chart :
         {static_cast<AxisChartModel *>(screen.lineChart()), static_cast<AxisChartModel *>(screen.barChart())}) {
        chart->setPlotWidth(350);
        chart->setPlotHeight(214);
    }
    transactions.deliver(before);

    bool added = false;
    for (auto _ : state) {
        added = !added;
        transactions.deliver(added ? after : before);
        benchmark::DoNotOptimize(screen.sections()->rowCount());
    }
    state.counters["sections"] = screen.sections()->rowCount();
    state.counters["months"] = screen.lineChart()->count();
}

} // namespace

BENCHMARK(BM_CategoryExpenses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyTrend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothAggregations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsTabAfterOneNewTransaction)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The charts animate their new values with Qt's animation timer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
