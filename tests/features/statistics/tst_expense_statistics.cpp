/*
 * Checks how expenses are added up by category and by month, first as plain functions and then
 * through the observable providers built on them. The table tests turn Entry rows into
 * transactions, run one aggregation and compare its result as short texts, so order, names and
 * amounts are checked together. The provider test pushes failures and deliveries through
 * FakeTransactions and watches both providers follow. The last test asks the application container
 * for providers and compares their addresses.
 */
#include "app/app_container.h"
#include "core/backend/backend_client.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/statistics/models/expense_aggregation.h"

#include "fake_transactions.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const std::optional<QString> none;

// Joins category and amount in list order. QString::number() drops needless decimals, so 50.0 is
// written as "50" and 12.5 as "12.5".
QStringList textOf(const QList<CategoryExpenseModel> &list)
{
    QStringList texts;
    for (const CategoryExpenseModel &item : list)
        texts.append(item.category() + u' ' + QString::number(item.amount()));
    return texts;
}

// The same for months, which already come as year and month text such as "2026-01".
QStringList textOf(const QList<MonthlyTrendModel> &list)
{
    QStringList texts;
    for (const MonthlyTrendModel &item : list)
        texts.append(item.month() + u' ' + QString::number(item.amount()));
    return texts;
}

} // namespace

// Registers the row type with Qt's meta-type system, so that a list of rows can be stored in a
// test column and fetched again.
Q_DECLARE_METATYPE(Entry)

// Time zone: Asia/Shanghai (UTC+8), set for every test.
class ExpenseStatisticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryTotals_data();
    void categoryTotals();
    void monthlyTotals_data();
    void monthlyTotals();
    void statesFollowTheTransactions();
    void oneCategoryStatePerMonth();
};

// Each row is totalled for August 2026. In the last one, 01:00 on 1 August at UTC+10 is 23:00 on
// 31 July in Shanghai, so its 100 is left out although the written date says August.
void ExpenseStatisticsTest::categoryTotals_data()
{
    QTest::addColumn<Entries>("transactions"); // newest first, as the collection holds them
    QTest::addColumn<QStringList>("august2026");

    // The blanks around the second 餐饮 are trimmed, so 30 + 20 = 50 ties with 购物. The entry without
    // a category goes to 其他.
    const Entries dining{
        {QStringLiteral("expense"), QStringLiteral("2026-08-20T12:00:00"), QStringLiteral("餐饮"), 30},
        {QStringLiteral("expense"), QStringLiteral("2026-08-19T12:00:00"), QStringLiteral("购物"), 50},
        {QStringLiteral("expense"), QStringLiteral("2026-08-18T12:00:00"), QStringLiteral(" 餐饮 "), 20},
        {QStringLiteral("expense"), QStringLiteral("2026-08-17T12:00:00"), none, 10},
    };
    QTest::newRow("trimmed categories merge; ties keep first entry")
        << dining << QStringList{QStringLiteral("餐饮 50"), QStringLiteral("购物 50"), QStringLiteral("其他 10")};
    Entries shoppingFirst = dining;
    // The totals stay at 50 each; only the category met first changes, and with it the order of
    // the tie.
    shoppingFirst.swapItemsAt(0, 1);
    QTest::newRow("tie with the other category entered first")
        << shoppingFirst
        << QStringList{QStringLiteral("购物 50"), QStringLiteral("餐饮 50"), QStringLiteral("其他 10")};

    // The type is compared with its case, so "Expense" with 7 is skipped as well and 5 is all that
    // remains.
    QTest::newRow("income and transfers never count") << Entries{
        {QStringLiteral("income"), QStringLiteral("2026-08-10T09:00:00"), QStringLiteral("餐饮"), 500},
        {QStringLiteral("transfer"), QStringLiteral("2026-08-09T09:00:00"), QStringLiteral("餐饮"), 300},
        {QStringLiteral("Expense"), QStringLiteral("2026-08-08T09:00:00"), QStringLiteral("餐饮"), 7},
        {QStringLiteral("expense"), QStringLiteral("2026-08-07T09:00:00"), QStringLiteral("餐饮"), 5},
    } << QStringList{QStringLiteral("餐饮 5")};

    // Negative expenses do count towards a total: -20 + 20 = 0 removes 退款. The check is on the
    // sum, not on single amounts.
    QTest::newRow("totals of zero or below are left out") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-08-10T09:00:00"), QStringLiteral("退款"), -20},
        {QStringLiteral("expense"), QStringLiteral("2026-08-09T09:00:00"), QStringLiteral("退款"), 20},
        {QStringLiteral("expense"), QStringLiteral("2026-08-08T09:00:00"), QStringLiteral("调整"), -3},
        {QStringLiteral("expense"), QStringLiteral("2026-08-07T09:00:00"), QStringLiteral("交通"), 4},
    } << QStringList{QStringLiteral("交通 4")};

    // The amounts rise from 1 to 4 down the table and the result is reversed, which also shows the
    // sorting by largest total.
    QTest::newRow("blank category is 其他; case and inner blanks matter") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-08-10T09:00:00"), QStringLiteral("   "), 1},
        {QStringLiteral("expense"), QStringLiteral("2026-08-09T09:00:00"), QStringLiteral("Food"), 2},
        {QStringLiteral("expense"), QStringLiteral("2026-08-08T09:00:00"), QStringLiteral("food"), 3},
        {QStringLiteral("expense"), QStringLiteral("2026-08-07T09:00:00"), QStringLiteral("fo od"), 4},
    } << QStringList{QStringLiteral("fo od 4"), QStringLiteral("food 3"), QStringLiteral("Food 2"), QStringLiteral("其他 1")};

    // One entry lies in the month after and the other in the same month a year earlier, so both
    // year and month have to match.
    QTest::newRow("month without expenses") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-09-01T00:00:00"), QStringLiteral("餐饮"), 9},
        {QStringLiteral("expense"), QStringLiteral("2025-08-15T12:00:00"), QStringLiteral("餐饮"), 9},
    } << QStringList{};

    // 2026-07-31 20:00 UTC is 2026-08-01 04:00 in Shanghai; 2026-08-31 17:00 UTC is September.
    QTest::newRow("month of the local time") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-08-31T17:00:00Z"), QStringLiteral("夜宵"), 8},
        {QStringLiteral("expense"), QStringLiteral("2026-07-31T20:00:00Z"), QStringLiteral("夜宵"), 6},
        {QStringLiteral("expense"), QStringLiteral("2026-08-01T01:00:00+10:00"), QStringLiteral("夜宵"), 100},
    } << QStringList{QStringLiteral("夜宵 6")};
}

void ExpenseStatisticsTest::categoryTotals()
{
    QFETCH(Entries, transactions);
    QFETCH(QStringList, august2026);
    // The month is passed as separate year and month numbers, matching the column's name.
    QCOMPARE(textOf(categoryExpenses(transactionsOf(transactions), 2026, 8)), august2026);
}

void ExpenseStatisticsTest::monthlyTotals_data()
{
    QTest::addColumn<Entries>("transactions");
    QTest::addColumn<QStringList>("trend");

    // January adds up to 30 + 20 = 50. February has income only and gets no entry, not even one of
    // 0, so neighbouring entries may be more than a month apart.
    QTest::newRow("only months with expenses, oldest first") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-03-02T10:00:00"), QStringLiteral("餐饮"), 12.5},
        {QStringLiteral("income"), QStringLiteral("2026-02-10T10:00:00"), QStringLiteral("工资"), 9000},
        {QStringLiteral("expense"), QStringLiteral("2026-01-20T10:00:00"), QStringLiteral("购物"), 30},
        {QStringLiteral("expense"), QStringLiteral("2026-01-03T10:00:00"), none, 20},
    } << QStringList{QStringLiteral("2026-01 50"), QStringLiteral("2026-03 12.5")};

    // Differs from the category totals: August with -20 + 20 = 0 and July with -3 both stay in the
    // trend.
    QTest::newRow("totals of zero or below are kept") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-08-10T09:00:00"), QStringLiteral("退款"), -20},
        {QStringLiteral("expense"), QStringLiteral("2026-08-09T09:00:00"), QStringLiteral("退款"), 20},
        {QStringLiteral("expense"), QStringLiteral("2026-07-09T09:00:00"), QStringLiteral("调整"), -3},
    } << QStringList{QStringLiteral("2026-07 -3"), QStringLiteral("2026-08 0")};

    // Eight hours are added before the month is taken: 17:00 UTC on 31 January is 01:00 on 1
    // February, 16:30 UTC on 31 December is 00:30 on 1 January, and 15:00 UTC is still 23:00 in
    // December. The transfer gives November no entry.
    QTest::newRow("across a year, in local time") << Entries{
        {QStringLiteral("expense"), QStringLiteral("2026-01-31T17:00:00Z"), QStringLiteral("餐饮"), 1},
        {QStringLiteral("expense"), QStringLiteral("2025-12-31T16:30:00Z"), QStringLiteral("餐饮"), 2},
        {QStringLiteral("expense"), QStringLiteral("2025-12-31T15:00:00Z"), QStringLiteral("餐饮"), 4},
        {QStringLiteral("transfer"), QStringLiteral("2025-11-11T11:00:00"), QStringLiteral("还款"), 800},
    } << QStringList{QStringLiteral("2025-12 4"), QStringLiteral("2026-01 2"), QStringLiteral("2026-02 1")};

    QTest::newRow("no transactions") << Entries{} << QStringList{};
}

void ExpenseStatisticsTest::monthlyTotals()
{
    QFETCH(Entries, transactions);
    QFETCH(QStringList, trend);
    QCOMPARE(textOf(monthlyTrend(transactionsOf(transactions))), trend);
}

// Takes both providers through loading, failure, recovery and a second delivery, using one shared
// source.
void ExpenseStatisticsTest::statesFollowTheTransactions()
{
    // Declared before the providers because their sources point into it; it is therefore destroyed
    // after them.
    FakeTransactions transactions;
    // Any day of the month names the month.
    CategoryExpenseProvider august(transactions.source(), QDate(2026, 8, 23));
    MonthlyTrendProvider trend(transactions.source());
    // Both providers share the ObservableState interface, so status and error text can be checked
    // in one loop.
    const QList<ObservableState *> states{&august, &trend};
    for (ObservableState *state : states)
        QCOMPARE(state->status(), ObservableState::Status::Loading);

    // Reaches both providers with its text unchanged; any prefix for the user is added further up,
    // in the page state.
    transactions.fail(QStringLiteral("网络不可用"));
    for (ObservableState *state : states) {
        QCOMPARE(state->status(), ObservableState::Status::Error);
        QCOMPARE(state->errorText(), QStringLiteral("网络不可用"));
    }

    // A delivery after a failure must bring the providers back to data without rebuilding them.
    transactions.deliver(
        {{QStringLiteral("expense"), QStringLiteral("2026-08-01T08:00:00"), QStringLiteral("餐饮"), 30}});
    QCOMPARE(textOf(august.value()), QStringList{QStringLiteral("餐饮 30")});
    QCOMPARE(textOf(trend.value()), QStringList{QStringLiteral("2026-08 30")});

    // Every delivery is counted afresh, not added to the previous result.
    transactions.deliver(
        {{QStringLiteral("expense"), QStringLiteral("2026-08-02T08:00:00"), QStringLiteral("购物"), 5},
         {QStringLiteral("expense"), QStringLiteral("2026-07-02T08:00:00"), QStringLiteral("购物"), 7}});
    for (ObservableState *state : states)
        QCOMPARE(state->status(), ObservableState::Status::Data);
    // The 30 from the first delivery is gone. The July expense is missing here but appears in the
    // trend, which covers all months.
    QCOMPARE(textOf(august.value()), QStringList{QStringLiteral("购物 5")});
    QCOMPARE(textOf(trend.value()), (QStringList{QStringLiteral("2026-07 7"), QStringLiteral("2026-08 5")}));
}

// The container hands out one category provider per calendar month and a single trend provider, so
// callers asking for the same month share a result.
void ExpenseStatisticsTest::oneCategoryStatePerMonth()
{
    // Each object below is given pointers to earlier ones, so this order also makes the container
    // go first on destruction.
    MemoryCredentialStore credentials;
    BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key"), &credentials);
    // Keeps the preferences out of the user's own settings; the directory is removed when the test
    // ends.
    QTemporaryDir dir;
    PreferencesStore store(dir.path());
    AppContainer container(&client, &store);

    CategoryExpenseProvider *august = container.categoryExpenseProvider(QDate(2026, 8, 1));
    // The first and last day of August must lead to the same object, so the day plays no part in
    // the lookup.
    QCOMPARE(container.categoryExpenseProvider(QDate(2026, 8, 31)), august);
    QVERIFY(container.categoryExpenseProvider(QDate(2026, 9, 1)) != august);
    // The same month number in another year needs its own provider, so the year belongs to the
    // key.
    QVERIFY(container.categoryExpenseProvider(QDate(2025, 8, 1)) != august);
    QCOMPARE(container.monthlyTrendProvider(), container.monthlyTrendProvider());
}

QTEST_GUILESS_MAIN(ExpenseStatisticsTest)
#include "tst_expense_statistics.moc"
