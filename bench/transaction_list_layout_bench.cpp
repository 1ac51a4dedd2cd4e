// Rebuilding the transaction list after one change: filtering, day groups with their totals and
// the flat header-and-card rows, for a ledger of 20,000 and 100,000 transactions. A change of
// the data or of a filter runs exactly this once.
#include "features/transaction/view/transaction_list_layout.h"
#include "features/transaction/view/transaction_list_model.h"

#include <benchmark/benchmark.h>

namespace {

// Newest first, as the live collection delivers them: about 30 a day, all three types, with
// a handful of categories.
QList<TransactionModel> ledger(int count)
{
    static const QStringList categories{"餐饮", "购物", "交通", " 餐饮", "工资", ""};
    QList<TransactionModel> transactions;
    transactions.reserve(count);
    const QDateTime newest(QDate(2026, 12, 1), QTime(23, 0));
    for (int i = 0; i < count; ++i) {
        const char *type = i % 10 == 0 ? "transfer" : i % 4 == 0 ? "income" : "expense";
        transactions.append(TransactionModel({.id = i + 1,
                                              .fromAccount = 1 + i % 5,
                                              .toAccount = 1 + (i + 1) % 5,
                                              .amount = (i % 9973) / 100.0,
                                              .type = type,
                                              .category = categories.at(i % categories.size()),
                                              .time = RecordTime(newest.addSecs(-i * 2880LL))}));
    }
    return transactions;
}

QList<AccountModel> accounts()
{
    QList<AccountModel> list;
    for (int i = 1; i <= 5; ++i)
        list.append(AccountModel({.id = i, .name = QStringLiteral("账户%1").arg(i), .type = QStringLiteral("bank")}));
    return list;
}

// Each pass applies one change: a new expense in 餐饮 appears, or goes again. The model passes
// on only the rows that differ, as it does for the screen.
void rebuild(benchmark::State &state, TransactionListFilter filter)
{
    const QList<TransactionModel> before = ledger(int(state.range(0)));
    QList<TransactionModel> after = before;
    after.prepend(TransactionModel({.id = before.size() + 1,
                                    .fromAccount = 1,
                                    .amount = 9.5,
                                    .type = "expense",
                                    .category = QStringLiteral("餐饮"),
                                    .time = RecordTime(QDateTime(QDate(2026, 12, 1), QTime(23, 30)))}));
    const QList<AccountModel> accountList = accounts();
    const QList<CashbackModel> cashbacks{
        CashbackModel({.expenseTransactionId = 2, .cashbackAmount = 1, .receiveAccount = 1})};
    TransactionListModel model;
    model.setLayout(TransactionListLayout(before, accountList, cashbacks, filter));
    bool added = false;
    for (auto _ : state) {
        added = !added;
        model.setLayout(TransactionListLayout(added ? after : before, accountList, cashbacks, filter));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

void allTransactions(benchmark::State &state)
{
    rebuild(state, {});
}

void expensesOfOneCategory(benchmark::State &state)
{
    rebuild(state, {.type = QStringLiteral("expense"), .category = QStringLiteral("餐饮")});
}

} // namespace

BENCHMARK(allTransactions)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(expensesOfOneCategory)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
