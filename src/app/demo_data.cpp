#include "app/demo_data.h"

#include "app/app_container.h"
#include "core/ledger/transaction_types.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/budget/repository/budget_repository.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/investment/repository/investment_repository.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

struct DemoAccount
{
    QString name;
    QString type;
    double balance;
};

// Balances before the demo transactions move them.
const QList<DemoAccount> demoAccounts{
    {u"农行储蓄卡"_s, u"储蓄卡"_s, 3260.00},
    {u"建行储蓄卡"_s, u"储蓄卡"_s, 18520.45},
    {u"现金"_s, u"现金"_s, 420.00},
    {u"支付宝"_s, u"电子钱包"_s, 2860.30},
    {u"微信钱包"_s, u"电子钱包"_s, 1288.60},
    {u"招商银行信用卡"_s, u"信用卡"_s, -1530.20},
};

struct DemoTransaction
{
    int daysAgo;
    QString clock; // "HH:mm"
    QString type;
    QString from;
    QString to;
    double amount;
    QString category;
    QString note;
};

// Newest first; times on the current day lie before the seeding's own moment (see timeOf).
const QList<DemoTransaction> demoTransactions{
    {0, u"08:12"_s, TransactionTypes::expense, u"微信钱包"_s, {}, 16.50, u"餐饮"_s, u"早餐 豆浆油条"_s},
    {0, u"07:40"_s, TransactionTypes::expense, u"支付宝"_s, {}, 4.00, u"交通"_s, u"地铁"_s},
    {1, u"19:30"_s, TransactionTypes::expense, u"招商银行信用卡"_s, {}, 268.00, u"购物"_s, u"运动鞋"_s},
    {1, u"12:05"_s, TransactionTypes::expense, u"微信钱包"_s, {}, 32.00, u"餐饮"_s, u"午饭 牛肉面"_s},
    {1, u"09:00"_s, TransactionTypes::income, {}, u"建行储蓄卡"_s, 12500.00, u"工资"_s, u"本月工资"_s},
    {2, u"21:18"_s, TransactionTypes::expense, u"支付宝"_s, {}, 45.80, u"娱乐"_s, u"电影票"_s},
    {2, u"18:40"_s, TransactionTypes::expense, u"招商银行信用卡"_s, {}, 186.40, u"餐饮"_s, u"朋友聚餐"_s},
    {2, u"10:10"_s, TransactionTypes::transfer, u"建行储蓄卡"_s, u"微信钱包"_s, 500.00, u"生活费划拨"_s, u"零钱充值"_s},
    {3, u"20:02"_s, TransactionTypes::expense, u"支付宝"_s, {}, 89.90, u"日用"_s, u"超市采购"_s},
    {3, u"08:30"_s, TransactionTypes::expense, u"现金"_s, {}, 12.00, u"交通"_s, u"公交"_s},
    {4, u"22:15"_s, TransactionTypes::income, {}, u"支付宝"_s, 66.60, u"理财收益"_s, u"余额宝收益"_s},
    {4, u"19:05"_s, TransactionTypes::expense, u"微信钱包"_s, {}, 58.00, u"餐饮"_s, u"外卖"_s},
    {4, u"15:20"_s, TransactionTypes::expense, u"招商银行信用卡"_s, {}, 399.00, u"数码"_s, u"蓝牙耳机"_s},
    {5, u"13:00"_s, TransactionTypes::expense, u"建行储蓄卡"_s, {}, 2200.00, u"住房"_s, u"房租"_s},
    {5, u"11:45"_s, TransactionTypes::expense, u"微信钱包"_s, {}, 28.00, u"餐饮"_s, u"咖啡"_s},
    {6, u"20:30"_s, TransactionTypes::transfer, u"建行储蓄卡"_s, u"招商银行信用卡"_s, 1500.00, u"还款"_s, u"信用卡还款"_s},
    {6, u"17:50"_s, TransactionTypes::expense, u"支付宝"_s, {}, 128.00, u"医疗"_s, u"药店"_s},
    {7, u"21:00"_s, TransactionTypes::income, {}, u"微信钱包"_s, 200.00, u"红包"_s, u"生日红包"_s},
    {7, u"12:20"_s, TransactionTypes::expense, u"现金"_s, {}, 22.00, u"餐饮"_s, u"盖浇饭"_s},
    {8, u"18:10"_s, TransactionTypes::expense, u"招商银行信用卡"_s, {}, 312.50, u"购物"_s, u"冬季外套"_s},
    {8, u"09:15"_s, TransactionTypes::expense, u"农行储蓄卡"_s, {}, 156.00, u"通讯"_s, u"话费宽带"_s},
    {9, u"19:45"_s, TransactionTypes::expense, u"支付宝"_s, {}, 76.00, u"娱乐"_s, u"KTV"_s},
    {9, u"16:00"_s, TransactionTypes::income, {}, u"农行储蓄卡"_s, 800.00, u"兼职"_s, u"周末兼职"_s},
    {9, u"08:05"_s, TransactionTypes::expense, u"微信钱包"_s, {}, 9.00, u"餐饮"_s, {}},
    {9, u"07:55"_s, TransactionTypes::expense, u"支付宝"_s, {}, 3.00, u"交通"_s, u"共享单车"_s},
};

// The transaction's local time: its clock on that day, but never later than `now`, so that
// the current day's entries exist already when the program is run early in the morning.
RecordTime timeOf(const DemoTransaction &demo, const QDateTime &now, int indexOfDay)
{
    const QDate day = now.date().addDays(-demo.daysAgo);
    QDateTime at(day, QTime::fromString(demo.clock, u"HH:mm"_s));
    if (at > now)
        at = now.addSecs(-60 * (indexOfDay + 1));
    return RecordTime(at);
}

} // namespace

QCoro::Task<> seedDemoData(AppContainer *container)
{
    AccountRepository *accounts = container->accountRepositoryProvider();
    QHash<QString, qint64> accountIds;
    for (const DemoAccount &demo : demoAccounts) {
        const AccountModel account({.name = demo.name, .type = demo.type, .balance = demo.balance});
        accountIds.insert(demo.name, co_await accounts->createAccount(account));
    }

    InvestmentRepository *investments = container->investmentRepositoryProvider();
    const QList<InvestmentModel> holdings{
        InvestmentModel({.name = u"易方达蓝筹精选混合"_s, .type = u"fund"_s, .cost = 10000.00,
                         .currentValue = 8912.37, .fundCode = u"005827"_s, .shares = 4123.56}),
        InvestmentModel({.name = u"贵州茅台"_s, .type = u"stock"_s, .cost = 16800.00, .currentValue = 17352.00}),
        InvestmentModel({.name = u"招银理财 日日金"_s, .type = u"financial_product"_s, .cost = 20000.00,
                         .currentValue = 20186.52}),
    };
    for (const InvestmentModel &holding : holdings)
        co_await investments->addInvestment(holding);

    // Budgets first, so the month's expenses are counted against them.
    const QDateTime now = QDateTime::currentDateTime();
    const QString month = RecordTime(now).monthKey();
    BudgetRepository *budgets = container->budgetRepositoryProvider();
    const BudgetModel creditBudget({.month = month, .accountId = accountIds.value(u"招商银行信用卡"_s), .limitAmount = 3000});
    co_await budgets->setBudget(creditBudget);
    const BudgetModel walletBudget({.month = month, .accountId = accountIds.value(u"微信钱包"_s), .limitAmount = 800});
    co_await budgets->setBudget(walletBudget);

    TransactionRepository *transactions = container->transactionRepositoryProvider();
    QList<TransactionModel> stored;
    int previousDay = -1;
    int indexOfDay = 0;
    for (const DemoTransaction &demo : demoTransactions) {
        indexOfDay = demo.daysAgo == previousDay ? indexOfDay + 1 : 0;
        previousDay = demo.daysAgo;
        std::optional<qint64> from;
        std::optional<qint64> to;
        if (!demo.from.isEmpty())
            from = accountIds.value(demo.from);
        if (!demo.to.isEmpty())
            to = accountIds.value(demo.to);
        std::optional<QString> note;
        if (!demo.note.isEmpty())
            note = demo.note;
        const TransactionModel transaction({.fromAccount = from, .toAccount = to, .amount = demo.amount,
                                            .type = demo.type, .category = demo.category,
                                            .description = note, .time = timeOf(demo, now, indexOfDay)});
        stored.append(co_await transactions->saveTransaction(false, std::nullopt, transaction));
    }

    // Cashback on the shoes bought by credit card and on the earphones, paid into the card and
    // into 支付宝.
    CashbackRepository *cashbacks = container->cashbackRepositoryProvider();
    const CashbackModel shoesCashback({.expenseTransactionId = *stored.at(2).id(), .cashbackAmount = 12.60,
                                       .receiveAccount = accountIds.value(u"招商银行信用卡"_s)});
    co_await cashbacks->recordCashback(shoesCashback);
    const CashbackModel earphonesCashback({.expenseTransactionId = *stored.at(12).id(), .cashbackAmount = 20.00,
                                           .receiveAccount = accountIds.value(u"支付宝"_s)});
    co_await cashbacks->recordCashback(earphonesCashback);
    co_await transactions->refreshAllCaches();

    // The program's lists follow the writes through their streams a moment later; the first
    // screen (and a sheet it opens at once) should already show them.
    for (int tries = 0; tries < 50; ++tries) {
        if (container->accountsProvider()->value().size() == demoAccounts.size()
            && container->transactionsProvider()->value().size() == demoTransactions.size())
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
}
