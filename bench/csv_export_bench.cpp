// The CSV export of a large ledger, against the baseline of encoding the same transactions as
// their JSON rows (what the offline snapshot does with them).
#include "features/transaction/services/transactions_csv.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QList<TransactionModel> ledger(int count)
{
    QList<TransactionModel> transactions;
    transactions.reserve(count);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        transactions.append(TransactionModel({.id = i + 1,
                                              .fromAccount = 1 + i % 5,
                                              .toAccount = i % 7 == 0 ? std::optional<qint64>(2) : std::nullopt,
                                              .amount = (i % 9973) / 100.0,
                                              .type = i % 7 == 0 ? "transfer" : "expense",
                                              .category = QStringLiteral("餐饮"),
                                              .description = QStringLiteral("午饭, \"加蛋\""),
                                              .time = RecordTime(start.addSecs(i * 600LL))}));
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

void BM_TransactionsCsv(benchmark::State &state)
{
    const auto transactions = ledger(int(state.range(0)));
    const auto accountList = accounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(transactionsCsv(transactions, accountList));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BaselineJsonRows(benchmark::State &state)
{
    const auto transactions = ledger(int(state.range(0)));
    for (auto _ : state) {
        QJsonArray rows;
        for (const TransactionModel &transaction : transactions)
            rows.append(transaction.toJson());
        benchmark::DoNotOptimize(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_TransactionsCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineJsonRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
