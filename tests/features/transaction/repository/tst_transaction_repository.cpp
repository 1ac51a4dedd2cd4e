#include "ledger_fixture.h"

#include "core/state/collection_snapshot.h"
#include "core/state/snapshot_keys.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Accounts A and B (100 each) and C (0), with March budgets for A and B and an April budget
// for A when asked for.
struct Ledger
{
    LedgerFixture fixture;
    TransactionRepository repository{&fixture.client(), &fixture.store()};
    QHash<QString, qint64> accounts;
    QHash<QString, qint64> budgets; // "A 2025-03" -> id

    explicit Ledger(bool withBudgets = true)
    {
        for (const QString &name : {u"A"_s, u"B"_s})
            accounts[name] = fixture.addAccount(name, 100);
        accounts[u"C"_s] = fixture.addAccount(u"C"_s, 0);
        if (withBudgets) {
            budgets[u"A 2025-03"_s] = fixture.addBudget(accounts[u"A"_s], u"2025-03"_s, 50);
            budgets[u"A 2025-04"_s] = fixture.addBudget(accounts[u"A"_s], u"2025-04"_s, 0);
            budgets[u"B 2025-03"_s] = fixture.addBudget(accounts[u"B"_s], u"2025-03"_s, 0);
        }
    }

    // `route` names the accounts: "A" pays an expense or receives an income, "A>B" is a transfer.
    TransactionModel transaction(const QString &type, const QString &route, double amount, QDate date,
                                 const QString &category = {}, std::optional<qint64> id = {})
    {
        const QStringList ends = route.split(u'>', Qt::SkipEmptyParts);
        TransactionModel::Fields fields{.id = id, .amount = amount, .type = type, .time = RecordTime(QDateTime(date, QTime(12, 0)))};
        if (ends.size() == 2) {
            fields.fromAccount = accounts.value(ends.first());
            fields.toAccount = accounts.value(ends.last());
        } else if (ends.size() == 1) {
            (type == u"income" ? fields.toAccount : fields.fromAccount) = accounts.value(ends.first());
        }
        if (!category.isEmpty())
            fields.category = category;
        return TransactionModel(fields);
    }

    double balance(const QString &name) { return fixture.balance(accounts.value(name)); }
    double used(const QString &budget) { return fixture.usedAmount(budgets.value(budget)); }
};

const QDate march15(2025, 3, 15);

QJsonArray snapshot(PreferencesStore &store, const QString &key)
{
    const std::optional<QByteArray> text = awaitOrFail(store.getUtf8Text(key));
    return text ? decodeSnapshot(*text, {}).value_or(DecodedSnapshot{}).rows : QJsonArray();
}

} // namespace

class TransactionRepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savingNewTransactionMovesBalancesAndBudget_data();
    void savingNewTransactionMovesBalancesAndBudget();
    void refusedTransactionWritesNothing_data();
    void refusedTransactionWritesNothing();
    void editMovesTheDifference_data();
    void editMovesTheDifference();
    void deletingExpenseTakesBackItsCashback();
    void deletingUsesTheSnapshotOnlyIdLimit_data();
    void deletingUsesTheSnapshotOnlyIdLimit();
    void effectOnDeletedAccountIsSkipped();
};

void TransactionRepositoryTest::savingNewTransactionMovesBalancesAndBudget_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("route");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("withBudgets");
    QTest::addColumn<double>("balanceA");
    QTest::addColumn<double>("balanceB");
    QTest::addColumn<double>("usedA");
    QTest::addColumn<double>("usedB");

    QTest::newRow("expense") << u"expense"_s << u"A"_s << 30.0 << QString() << true << 70.0 << 100.0 << 80.0 << 0.0;
    QTest::newRow("expense, no budget") << u"expense"_s << u"A"_s << 30.0 << QString() << false << 70.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("income, budget untouched") << u"income"_s << u"B"_s << 500.0 << u"工资"_s << true << 100.0 << 600.0 << 50.0 << 0.0;
    QTest::newRow("transfer 计入预算") << u"transfer"_s << u"A>B"_s << 200.0 << u"计入预算"_s << true << -100.0 << 300.0 << 250.0 << 0.0;
    QTest::newRow("transfer 生活费划拨") << u"transfer"_s << u"A>B"_s << 200.0 << u"生活费划拨"_s << true << -100.0 << 300.0 << 250.0 << 0.0;
    QTest::newRow("transfer without category") << u"transfer"_s << u"A>B"_s << 200.0 << QString() << true << -100.0 << 300.0 << 50.0 << 0.0;
    QTest::newRow("transfer, other category") << u"transfer"_s << u"A>B"_s << 200.0 << u"还款"_s << true << -100.0 << 300.0 << 50.0 << 0.0;
}

void TransactionRepositoryTest::savingNewTransactionMovesBalancesAndBudget()
{
    QFETCH(QString, type);
    QFETCH(QString, route);
    QFETCH(double, amount);
    QFETCH(QString, category);
    QFETCH(bool, withBudgets);
    Ledger ledger(withBudgets);

    const TransactionModel entered = ledger.transaction(type, route, amount, march15, category);
    const TransactionModel stored = awaitOrFail(ledger.repository.saveTransaction(false, std::nullopt, entered));

    QVERIFY(stored.id().has_value());
    QJsonObject expectedRow = entered.toJson();
    expectedRow.insert(u"id"_s, *stored.id());
    QCOMPARE(stored.toJson(), expectedRow);
    QCOMPARE(ledger.fixture.rows(u"transactions"_s).size(), 1);

    QTEST(ledger.balance(u"A"_s), "balanceA");
    QTEST(ledger.balance(u"B"_s), "balanceB");
    QCOMPARE(ledger.balance(u"C"_s), 0.0);
    if (withBudgets) {
        QTEST(ledger.used(u"A 2025-03"_s), "usedA");
        QTEST(ledger.used(u"B 2025-03"_s), "usedB");
        QCOMPARE(ledger.used(u"A 2025-04"_s), 0.0);
    } else {
        QVERIFY(ledger.fixture.rows(u"budgets"_s).isEmpty()); // no budget is made for the expense
    }

    // The snapshots were refreshed after the write: they already hold the new balance.
    QFETCH(double, balanceA);
    const QJsonArray accounts = snapshot(ledger.fixture.store(), SnapshotKeys::accounts);
    QCOMPARE(accounts.size(), 3);
    for (const QJsonValue &account : accounts) {
        if (account[u"id"_s].toInteger() == ledger.accounts[u"A"_s])
            QCOMPARE(account[u"balance"_s].toDouble(), balanceA);
    }
    QCOMPARE(snapshot(ledger.fixture.store(), SnapshotKeys::transactions).size(), 1);
}

void TransactionRepositoryTest::refusedTransactionWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown type") << u"save"_s << u"refund"_s << u"A"_s << u"Unknown transaction type: refund"_s;
    QTest::newRow("empty type") << u"save"_s << QString() << u"A"_s << u"Unknown transaction type: "_s;
    QTest::newRow("income without toAccount") << u"save"_s << u"income"_s << QString() << u"Income must specify toAccount"_s;
    QTest::newRow("expense without fromAccount") << u"save"_s << u"expense"_s << QString() << u"Expense must specify fromAccount"_s;
    QTest::newRow("transfer with one account") << u"save"_s << u"transfer"_s << u"A"_s
                                               << u"Transfer must specify both fromAccount and toAccount"_s;
    QTest::newRow("recordExpense of an income") << u"expense"_s << u"income"_s << u"B"_s << u"Type must be expense"_s;
    QTest::newRow("recordIncome of an expense") << u"income"_s << u"expense"_s << u"A"_s << u"Type must be income"_s;
    QTest::newRow("recordTransfer of an expense") << u"transfer"_s << u"expense"_s << u"A"_s << u"Type must be transfer"_s;
}

void TransactionRepositoryTest::refusedTransactionWritesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, type);
    QFETCH(QString, route);
    QFETCH(QString, message);
    Ledger ledger;
    const TransactionModel entered = ledger.transaction(type, route, 30, march15);

    TransactionRepository &repository = ledger.repository;
    auto run = [&]() -> QCoro::Task<TransactionModel> {
        if (operation == u"expense")
            return repository.recordExpense(entered);
        if (operation == u"income")
            return repository.recordIncome(entered);
        if (operation == u"transfer")
            return repository.recordTransfer(entered);
        return repository.saveTransaction(false, std::nullopt, entered);
    };
    const auto result = awaitResult(run());

    const AppError *error = std::get_if<AppError>(&result);
    QVERIFY(error);
    QCOMPARE(error->kind(), AppError::Kind::InvalidArgument);
    QCOMPARE(error->message(), message);
    QVERIFY(ledger.fixture.rows(u"transactions"_s).isEmpty());
    QCOMPARE(ledger.balance(u"A"_s), 100.0);
    QCOMPARE(ledger.balance(u"B"_s), 100.0);
    QCOMPARE(ledger.used(u"A 2025-03"_s), 50.0);
    QVERIFY(!awaitOrFail(ledger.fixture.store().getString(SnapshotKeys::transactions)));
}

void TransactionRepositoryTest::editMovesTheDifference_data()
{
    QTest::addColumn<QString>("beforeType");
    QTest::addColumn<QString>("beforeRoute");
    QTest::addColumn<QString>("beforeCategory");
    QTest::addColumn<QString>("afterType");
    QTest::addColumn<QString>("afterRoute");
    QTest::addColumn<double>("afterAmount");
    QTest::addColumn<QDate>("afterDate");
    QTest::addColumn<QString>("afterCategory");
    QTest::addColumn<double>("balanceA");
    QTest::addColumn<double>("balanceB");
    QTest::addColumn<double>("usedAMarch");
    QTest::addColumn<double>("usedAApril");
    QTest::addColumn<double>("usedBMarch");

    // Before: 30 on 31 March; A's March budget starts at 50.
    const QDate march31(2025, 3, 31);
    QTest::newRow("amount 30 -> 50") << u"expense"_s << u"A"_s << QString() << u"expense"_s << u"A"_s << 50.0
                                     << march31 << QString() << 50.0 << 100.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("paid from B instead of A") << u"expense"_s << u"A"_s << QString() << u"expense"_s << u"B"_s
                                              << 30.0 << march31 << QString() << 100.0 << 70.0 << 50.0 << 0.0 << 30.0;
    QTest::newRow("31 March -> 1 April") << u"expense"_s << u"A"_s << QString() << u"expense"_s << u"A"_s << 30.0
                                         << QDate(2025, 4, 1) << QString() << 70.0 << 100.0 << 50.0 << 30.0 << 0.0;
    QTest::newRow("expense -> income into B") << u"expense"_s << u"A"_s << QString() << u"income"_s << u"B"_s << 30.0
                                              << march31 << QString() << 100.0 << 130.0 << 50.0 << 0.0 << 0.0;
    // The stored row must lose the mark too, or it would say the transfer counts.
    QTest::newRow("transfer loses its budget mark")
        << u"transfer"_s << u"A>B"_s << u"计入预算"_s << u"transfer"_s << u"A>B"_s << 30.0 << march31 << QString()
        << 70.0 << 130.0 << 50.0 << 0.0 << 0.0;
}

void TransactionRepositoryTest::editMovesTheDifference()
{
    QFETCH(QString, beforeType);
    QFETCH(QString, beforeRoute);
    QFETCH(QString, beforeCategory);
    QFETCH(QString, afterType);
    QFETCH(QString, afterRoute);
    QFETCH(double, afterAmount);
    QFETCH(QDate, afterDate);
    QFETCH(QString, afterCategory);
    Ledger ledger;
    const TransactionModel before = awaitOrFail(ledger.repository.saveTransaction(
        false, std::nullopt, ledger.transaction(beforeType, beforeRoute, 30, QDate(2025, 3, 31), beforeCategory)));

    const TransactionModel after =
        ledger.transaction(afterType, afterRoute, afterAmount, afterDate, afterCategory, before.id());
    const TransactionModel saved = awaitOrFail(ledger.repository.saveTransaction(true, before, after));

    QCOMPARE(saved.toJson(), after.toJson());
    QTEST(ledger.balance(u"A"_s), "balanceA");
    QTEST(ledger.balance(u"B"_s), "balanceB");
    QTEST(ledger.used(u"A 2025-03"_s), "usedAMarch");
    QTEST(ledger.used(u"A 2025-04"_s), "usedAApril");
    QTEST(ledger.used(u"B 2025-03"_s), "usedBMarch");
    const QJsonArray rows = ledger.fixture.rows(u"transactions"_s);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(TransactionModel::fromJson(rows.first().toObject()).toJson(), after.toJson());
}

void TransactionRepositoryTest::deletingExpenseTakesBackItsCashback()
{
    Ledger ledger;
    CashbackRepository cashbacks(&ledger.fixture.client(), &ledger.fixture.store());
    const TransactionModel expense =
        awaitOrFail(ledger.repository.saveTransaction(false, std::nullopt, ledger.transaction(u"expense"_s, u"A"_s, 30, march15)));
    awaitOrFail(cashbacks.recordCashback(
        CashbackModel({.expenseTransactionId = *expense.id(), .cashbackAmount = 5, .receiveAccount = ledger.accounts[u"C"_s]})));
    QCOMPARE(ledger.balance(u"C"_s), 5.0);
    QCOMPARE(ledger.used(u"A 2025-03"_s), 75.0);

    awaitOrFail(ledger.repository.deleteTransaction(expense));

    // Everything as before the expense: the cashback's lowering of the budget is given back
    // too, not only the expense's charge.
    QCOMPARE(ledger.balance(u"A"_s), 100.0);
    QCOMPARE(ledger.balance(u"C"_s), 0.0);
    QCOMPARE(ledger.used(u"A 2025-03"_s), 50.0);
    QVERIFY(ledger.fixture.rows(u"transactions"_s).isEmpty());
    QVERIFY(ledger.fixture.rows(u"cashback_records"_s).isEmpty());
    QVERIFY(snapshot(ledger.fixture.store(), SnapshotKeys::transactions).isEmpty());
}

void TransactionRepositoryTest::deletingUsesTheSnapshotOnlyIdLimit_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<double>("balanceA");

    QTest::newRow("above the limit: snapshot only") << Q_INT64_C(1000000000001) << 100.0;
    QTest::newRow("at the limit: a backend entry") << Q_INT64_C(1000000000000) << 130.0;
}

void TransactionRepositoryTest::deletingUsesTheSnapshotOnlyIdLimit()
{
    QFETCH(qint64, id);
    Ledger ledger;
    const TransactionModel entry = ledger.transaction(u"expense"_s, u"A"_s, 30, march15, {}, id);
    const TransactionModel other = ledger.transaction(u"expense"_s, u"A"_s, 12, march15, {}, 7);
    awaitOrFail(saveSnapshot(&ledger.fixture.store(), SnapshotKeys::transactions, QJsonArray{entry.toJson(), other.toJson()}));

    awaitOrFail(ledger.repository.deleteTransaction(entry));

    QTEST(ledger.balance(u"A"_s), "balanceA");
    const QJsonArray left = snapshot(ledger.fixture.store(), SnapshotKeys::transactions);
    // A snapshot-only entry leaves the rest of the snapshot as it was; a backend entry is
    // followed by a refresh from the (empty) table.
    QVERIFY(!left.contains(QJsonValue(entry.toJson())));
    QCOMPARE(left.size(), id > 1000000000000 ? 1 : 0);
}

void TransactionRepositoryTest::effectOnDeletedAccountIsSkipped()
{
    Ledger ledger;
    awaitOrFail(ledger.fixture.client().from(u"accounts"_s).remove().eq(u"id"_s, ledger.accounts[u"A"_s]).execute());

    const TransactionModel transfer = awaitOrFail(ledger.repository.saveTransaction(
        false, std::nullopt, ledger.transaction(u"transfer"_s, u"A>B"_s, 200, march15, u"计入预算"_s)));
    QCOMPARE(ledger.balance(u"B"_s), 300.0);

    awaitOrFail(ledger.repository.deleteTransaction(transfer));
    QCOMPARE(ledger.balance(u"B"_s), 100.0);
    QCOMPARE(ledger.fixture.rows(u"accounts"_s).size(), 2);
    QVERIFY(ledger.fixture.rows(u"transactions"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TransactionRepositoryTest)
#include "tst_transaction_repository.moc"
