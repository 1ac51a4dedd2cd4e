/*
 * Fills a ledger with a coherent set of sample data, dated relative to the moment it runs. The
 * accounts come first, because the backend's ids for them, kept by name in accountIds, are what
 * budgets, transactions and cashbacks refer to. The recent transactions are saved one by one
 * through the repository and their stored forms kept, since the cashbacks need their ids; thirteen
 * earlier months go in as one direct insert. At the end the function waits for a limited time
 * until the program's lists have caught up with the writes.
 */
#include "app/demo_data.h"

#include "app/app_container.h"
#include "core/backend/backend_client.h"
#include "core/ledger/transaction_types.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/budget/repository/budget_repository.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/investment/repository/investment_repository.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>

#include <cmath>

namespace {

// The name doubles as the key by which the tables below refer to an account, so it must be spelt
// the same everywhere: a lookup of an unknown name gives id 0, not an error.
struct DemoAccount
{
    QString name;
    QString type;
    // Negative for money owed, as on the credit card.
    double balance;
};

// Balances before the demo transactions move them.
const QList<DemoAccount> demoAccounts{
    {QStringLiteral("农行储蓄卡"), QStringLiteral("储蓄卡"), 3260.00},
    {QStringLiteral("建行储蓄卡"), QStringLiteral("储蓄卡"), 18520.45},
    {QStringLiteral("现金"), QStringLiteral("现金"), 420.00},
    {QStringLiteral("支付宝"), QStringLiteral("电子钱包"), 2860.30},
    {QStringLiteral("微信钱包"), QStringLiteral("电子钱包"), 1288.60},
    {QStringLiteral("招商银行信用卡"), QStringLiteral("信用卡"), -1530.20},
};

// The rows' order carries meaning: rows of one day must be adjacent, for the counting in
// seedDemoData(), and the cashbacks pick their expenses by position, so a row added or removed in
// the middle shifts those positions.
struct DemoTransaction
{
    // Whole days before the day of seeding; 0 is that day itself. The largest value, 9, is why the
    // budgets need the tenth of a month to count every expense.
    int daysAgo;
    QString clock; // "HH:mm"
    QString type;
    // Empty for income, as `to` is for an expense; a transfer names both accounts.
    QString from;
    QString to;
    double amount;
    QString category;
    // May be empty; the transaction is then stored without a description.
    QString note;
};

// Newest first; times on the current day lie before the seeding's own moment (see timeOf).
const QList<DemoTransaction> demoTransactions{
    {0,
     QStringLiteral("08:12"),
     TransactionTypes::expense,
     QStringLiteral("微信钱包"),
     {},
     16.50,
     QStringLiteral("餐饮"),
     QStringLiteral("早餐 豆浆油条")},
    {0,
     QStringLiteral("07:40"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     4.00,
     QStringLiteral("交通"),
     QStringLiteral("地铁")},
    {1,
     QStringLiteral("19:30"),
     TransactionTypes::expense,
     QStringLiteral("招商银行信用卡"),
     {},
     268.00,
     QStringLiteral("购物"),
     QStringLiteral("运动鞋")},
    {1,
     QStringLiteral("12:05"),
     TransactionTypes::expense,
     QStringLiteral("微信钱包"),
     {},
     32.00,
     QStringLiteral("餐饮"),
     QStringLiteral("午饭 牛肉面")},
    {1,
     QStringLiteral("09:00"),
     TransactionTypes::income,
     {},
     QStringLiteral("建行储蓄卡"),
     12500.00,
     QStringLiteral("工资"),
     QStringLiteral("本月工资")},
    {2,
     QStringLiteral("21:18"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     45.80,
     QStringLiteral("娱乐"),
     QStringLiteral("电影票")},
    {2,
     QStringLiteral("18:40"),
     TransactionTypes::expense,
     QStringLiteral("招商银行信用卡"),
     {},
     186.40,
     QStringLiteral("餐饮"),
     QStringLiteral("朋友聚餐")},
    {2, QStringLiteral("10:10"), TransactionTypes::transfer, QStringLiteral("建行储蓄卡"), QStringLiteral("微信钱包"),
     500.00, QStringLiteral("生活费划拨"), QStringLiteral("零钱充值")},
    {3,
     QStringLiteral("20:02"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     89.90,
     QStringLiteral("日用"),
     QStringLiteral("超市采购")},
    {3,
     QStringLiteral("08:30"),
     TransactionTypes::expense,
     QStringLiteral("现金"),
     {},
     12.00,
     QStringLiteral("交通"),
     QStringLiteral("公交")},
    {4,
     QStringLiteral("22:15"),
     TransactionTypes::income,
     {},
     QStringLiteral("支付宝"),
     66.60,
     QStringLiteral("理财收益"),
     QStringLiteral("余额宝收益")},
    {4,
     QStringLiteral("19:05"),
     TransactionTypes::expense,
     QStringLiteral("微信钱包"),
     {},
     58.00,
     QStringLiteral("餐饮"),
     QStringLiteral("外卖")},
    {4,
     QStringLiteral("15:20"),
     TransactionTypes::expense,
     QStringLiteral("招商银行信用卡"),
     {},
     399.00,
     QStringLiteral("数码"),
     QStringLiteral("蓝牙耳机")},
    {5,
     QStringLiteral("13:00"),
     TransactionTypes::expense,
     QStringLiteral("建行储蓄卡"),
     {},
     2200.00,
     QStringLiteral("住"),
     QStringLiteral("房租")},
    {5,
     QStringLiteral("11:45"),
     TransactionTypes::expense,
     QStringLiteral("微信钱包"),
     {},
     28.00,
     QStringLiteral("餐饮"),
     QStringLiteral("咖啡")},
    {6, QStringLiteral("20:30"), TransactionTypes::transfer, QStringLiteral("建行储蓄卡"),
     QStringLiteral("招商银行信用卡"), 1500.00, QStringLiteral("还款"), QStringLiteral("信用卡还款")},
    {6,
     QStringLiteral("17:50"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     128.00,
     QStringLiteral("医疗"),
     QStringLiteral("药店")},
    {7,
     QStringLiteral("21:00"),
     TransactionTypes::income,
     {},
     QStringLiteral("微信钱包"),
     200.00,
     QStringLiteral("红包"),
     QStringLiteral("生日红包")},
    {7,
     QStringLiteral("12:20"),
     TransactionTypes::expense,
     QStringLiteral("现金"),
     {},
     22.00,
     QStringLiteral("餐饮"),
     QStringLiteral("盖浇饭")},
    {8,
     QStringLiteral("18:10"),
     TransactionTypes::expense,
     QStringLiteral("招商银行信用卡"),
     {},
     312.50,
     QStringLiteral("购物"),
     QStringLiteral("冬季外套")},
    {8,
     QStringLiteral("09:15"),
     TransactionTypes::expense,
     QStringLiteral("农行储蓄卡"),
     {},
     156.00,
     QStringLiteral("通讯"),
     QStringLiteral("话费宽带")},
    {9,
     QStringLiteral("19:45"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     76.00,
     QStringLiteral("娱乐"),
     QStringLiteral("KTV")},
    {9,
     QStringLiteral("16:00"),
     TransactionTypes::income,
     {},
     QStringLiteral("农行储蓄卡"),
     800.00,
     QStringLiteral("兼职"),
     QStringLiteral("周末兼职")},
    {9,
     QStringLiteral("08:05"),
     TransactionTypes::expense,
     QStringLiteral("微信钱包"),
     {},
     9.00,
     QStringLiteral("餐饮"),
     {}},
    {9,
     QStringLiteral("07:55"),
     TransactionTypes::expense,
     QStringLiteral("支付宝"),
     {},
     3.00,
     QStringLiteral("交通"),
     QStringLiteral("共享单车")},
};

// The monthly spending before the current month: on these days of each month, in these
// categories, around these amounts (which vary a little from month to month).
struct DemoMonthlyExpense
{
    // Day of the month, counted from 1. It must not go beyond 28, or in February the entry would
    // slip into March.
    int day;
    QString category;
    QString from;
    // The amount before the month's swing is applied; the rent is stored exactly as given.
    double amount;
    QString note;
};

// In ascending order of the day, which demoHistory() relies on when it walks the list backwards to
// get the newest entry first.
const QList<DemoMonthlyExpense> demoMonthlyExpenses{
    {2, QStringLiteral("餐饮"), QStringLiteral("微信钱包"), 420.00, QStringLiteral("午饭")},
    {5, QStringLiteral("住"), QStringLiteral("建行储蓄卡"), 2200.00, QStringLiteral("房租")},
    {9, QStringLiteral("交通"), QStringLiteral("支付宝"), 168.00, QStringLiteral("地铁公交")},
    {12, QStringLiteral("购物"), QStringLiteral("招商银行信用卡"), 356.00, QStringLiteral("网购")},
    {16, QStringLiteral("餐饮"), QStringLiteral("招商银行信用卡"), 310.00, QStringLiteral("聚餐")},
    {20, QStringLiteral("娱乐"), QStringLiteral("支付宝"), 128.00, QStringLiteral("电影")},
    {24, QStringLiteral("学习"), QStringLiteral("农行储蓄卡"), 99.00, QStringLiteral("网课")},
    {27, QStringLiteral("餐饮"), QStringLiteral("微信钱包"), 386.00, QStringLiteral("外卖")},
};

// Reaches past the same month of the previous year: a run in March writes February back to
// February of the year before. The wait at the end of seedDemoData() multiplies by it too, to know
// how many transactions to expect.
constexpr int demoHistoryMonths = 13;

// The earlier months' expenses, oldest month last. Their effects on the balances lie in the
// past, so they are stored as they are, without moving today's balances.
QList<TransactionModel> demoHistory(const QHash<QString, qint64> &accountIds, const QDate &today)
{
    QList<TransactionModel> history;
    // Counting back from the first of the month keeps addMonths() from shortening the date, as it
    // would for the 31st, and lets the entry's day be added as an offset. The current month is
    // left to demoTransactions.
    const QDate thisMonth(today.year(), today.month(), 1);
    for (int back = 1; back <= demoHistoryMonths; ++back) {
        const QDate month = thisMonth.addMonths(-back);
        // Spending swings by up to a third from month to month, more around the new year.
        const double swing = 0.8 + 0.35 * ((back * 7) % 5) / 4.0 + (month.month() <= 2 ? 0.25 : 0);
        for (auto demo = demoMonthlyExpenses.crbegin(); demo != demoMonthlyExpenses.crend(); ++demo) {
            // For last month, when it is not January or February, the remainder is 2 and the swing
            // 0.8 + 0.35 * 2 / 4 = 0.975, so 99.00 becomes 96.525 and is rounded to 96.5. The
            // remainder runs through 2, 4, 1, 3, 0, which keeps the swing between 0.8 and 1.15, or
            // 1.4 with the new year's addition. Nothing is random, so the same date gives the same
            // amounts. The rent is left out of the swing.
            const double amount =
                demo->category == QStringLiteral("住") ? demo->amount : std::round(demo->amount * swing * 10) / 10;
            // day - 1, because `month` already stands on the first.
            history.append(
                TransactionModel({.fromAccount = accountIds.value(demo->from),
                                  .amount = amount,
                                  .type = TransactionTypes::expense,
                                  .category = demo->category,
                                  .description = demo->note,
                                  .time = RecordTime(QDateTime(month.addDays(demo->day - 1), QTime(19, 30)))}));
        }
    }
    return history;
}

// The transaction's local time: its clock on that day, but never later than `now`, so that
// the current day's entries exist already when the program is run early in the morning.
RecordTime timeOf(const DemoTransaction &demo, const QDateTime &now, int indexOfDay)
{
    const QDate day = now.date().addDays(-demo.daysAgo);
    QDateTime at(day, QTime::fromString(demo.clock, QStringLiteral("HH:mm")));
    // Each later row of the day goes one minute further back, which keeps the newest-first order.
    // At 06:30 the entry of 08:12 becomes 06:29 and that of 07:40 becomes 06:28.
    if (at > now)
        at = now.addSecs(-60 * (indexOfDay + 1));
    return RecordTime(at);
}

} // namespace

// Meant for a ledger that is still empty: accounts and transactions are added without looking for
// existing ones, and the final wait compares exact totals.
QCoro::Task<> seedDemoData(AppContainer *container, BackendClient *client)
{
    AccountRepository *accounts = container->accountRepositoryProvider();
    QHash<QString, qint64> accountIds;
    for (const DemoAccount &demo : demoAccounts) {
        const AccountModel account({.name = demo.name, .type = demo.type, .balance = demo.balance});
        // Each account is awaited before the next, so accountIds is complete before anything looks
        // up a name in it.
        accountIds.insert(demo.name, co_await accounts->createAccount(account));
    }

    InvestmentRepository *investments = container->investmentRepositoryProvider();
    const QList<InvestmentModel> holdings{
        InvestmentModel({.name = QStringLiteral("易方达蓝筹精选混合"),
                         .type = QStringLiteral("fund"),
                         .cost = 10000.00,
                         .currentValue = 8912.37,
                         .fundCode = QStringLiteral("005827"),
                         .shares = 4123.56}),
        InvestmentModel({.name = QStringLiteral("贵州茅台"),
                         .type = QStringLiteral("stock"),
                         .cost = 16800.00,
                         .currentValue = 17352.00}),
        InvestmentModel({.name = QStringLiteral("招银理财 日日金"),
                         .type = QStringLiteral("financial_product"),
                         .cost = 20000.00,
                         .currentValue = 20186.52}),
    };
    // The holdings refer to no account, so their place among the other steps is free.
    for (const InvestmentModel &holding : holdings)
        co_await investments->addInvestment(holding);

    // Budgets first, so the month's expenses are counted against them. From the tenth of a
    // month on, when all demo expenses fall into it, the three cards show the three states:
    // 微信钱包 on track, 支付宝 running low, the credit card over its limit.
    const QDateTime now = QDateTime::currentDateTime();
    // Taken from the same `now` as the transactions' times, so a run that passes midnight at the
    // end of a month still puts both into one month.
    const QString month = RecordTime(now).monthKey();
    BudgetRepository *budgets = container->budgetRepositoryProvider();
    // With all demo expenses in the month, 微信钱包 has spent 143.50 of 800 (about 18%), 支付宝 346.70 of
    // 450 (about 77%) and the credit card 1165.90 of 1000. A change to an amount or an account in
    // demoTransactions can move a card into another state.
    const QList<std::pair<QString, double>> monthlyLimits{
        {QStringLiteral("微信钱包"), 800},
        {QStringLiteral("支付宝"), 450},
        {QStringLiteral("招商银行信用卡"), 1000},
    };
    for (const auto &[accountName, limit] : monthlyLimits) {
        const BudgetModel budget({.month = month, .accountId = accountIds.value(accountName), .limitAmount = limit});
        co_await budgets->setBudget(budget);
    }

    TransactionRepository *transactions = container->transactionRepositoryProvider();
    // Holds the saved transactions at the same positions as demoTransactions, now with their ids.
    QList<TransactionModel> stored;
    // No row has a negative daysAgo, so the first one always begins a new day.
    int previousDay = -1;
    int indexOfDay = 0;
    for (const DemoTransaction &demo : demoTransactions) {
        // The row's position within its day, from 0, which timeOf() uses to space out times that
        // would lie in the future.
        indexOfDay = demo.daysAgo == previousDay ? indexOfDay + 1 : 0;
        previousDay = demo.daysAgo;
        // A missing side must stay nullopt: looking up an empty name would give 0, which reads as
        // an account id and not as "no account".
        std::optional<qint64> from;
        std::optional<qint64> to;
        if (!demo.from.isEmpty())
            from = accountIds.value(demo.from);
        if (!demo.to.isEmpty())
            to = accountIds.value(demo.to);
        std::optional<QString> note;
        if (!demo.note.isEmpty())
            note = demo.note;
        const TransactionModel transaction({.fromAccount = from,
                                            .toAccount = to,
                                            .amount = demo.amount,
                                            .type = demo.type,
                                            .category = demo.category,
                                            .description = note,
                                            .time = timeOf(demo, now, indexOfDay)});
        // Awaited one at a time, so that the results are appended in the table's order.
        stored.append(co_await transactions->saveTransaction(false, std::nullopt, transaction));
    }

    // The history takes a single request for its 13 * 8 = 104 rows. It goes to the table through
    // the client and not through the repository, whose saving is used above for the recent
    // transactions.
    QJsonArray historyRows;
    for (const TransactionModel &transaction : demoHistory(accountIds, now.date()))
        historyRows.append(transaction.toJson());
    // Runs before refreshAllCaches() below, so that the refresh comes after these rows, which the
    // repository did not write itself.
    co_await client->from(QStringLiteral("transactions")).insert(historyRows).execute();

    // Cashback on the shoes and the earphones bought by credit card, paid into the card and into
    // 支付宝, on the takeaway, and on the phone bill.
    const QList<CashbackModel> demoCashbacks{
        CashbackModel({.expenseTransactionId = *stored.at(2).id(),
                       .cashbackAmount = 12.60,
                       .receiveAccount = accountIds.value(QStringLiteral("招商银行信用卡"))}),
        CashbackModel({.expenseTransactionId = *stored.at(12).id(),
                       .cashbackAmount = 20.00,
                       .receiveAccount = accountIds.value(QStringLiteral("支付宝"))}),
        CashbackModel({.expenseTransactionId = *stored.at(11).id(),
                       .cashbackAmount = 5.00,
                       .receiveAccount = accountIds.value(QStringLiteral("微信钱包"))}),
        // Booked last month, so that the banner's month and running totals differ.
        CashbackModel({.expenseTransactionId = *stored.at(20).id(),
                       .cashbackAmount = 8.80,
                       .receiveAccount = accountIds.value(QStringLiteral("农行储蓄卡")),
                       .time = RecordTime(now.addMonths(-1))}),
    };
    CashbackRepository *cashbacks = container->cashbackRepositoryProvider();
    // Each cashback names its expense by the stored id, so this can only follow the saving of the
    // transactions.
    for (const CashbackModel &cashback : demoCashbacks)
        co_await cashbacks->recordCashback(cashback);
    co_await transactions->refreshAllCaches();

    // The program's lists follow the writes through their streams a moment later; the first
    // screen (and a sheet it opens at once) should already show them.
    for (int tries = 0; tries < 50; ++tries) {
        // The targets are 6 accounts, 25 + 13 * 8 = 129 transactions, 4 cashbacks and 3 budgets;
        // the holdings are not waited for. The counts come from the tables, so a new row needs no
        // change here. After 50 tries, about five seconds, the function returns without an error
        // even if a list is still behind.
        if (container->accountsProvider()->value().size() == demoAccounts.size() &&
            container->transactionsProvider()->value().size() ==
                demoTransactions.size() + demoHistoryMonths * demoMonthlyExpenses.size() &&
            container->cashbacksProvider()->value().size() == demoCashbacks.size() &&
            container->budgetsProvider()->value().size() == monthlyLimits.size())
            break;
        // Suspends the coroutine without blocking the thread: the event loop has to keep running
        // for the lists to receive their updates.
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
}
