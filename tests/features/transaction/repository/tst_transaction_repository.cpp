/*
 * Checks what TransactionRepository does to account balances, budget usage, backend rows and the
 * snapshots in the preferences store when a transaction is saved, edited or deleted. Each test
 * builds its own Ledger, which fills a fixture with accounts and budgets and points the repository
 * at the fixture's client and store. The test then runs a repository call to its end and reads the
 * results back through the same fixture. Expected figures start from 100 on A and B, 0 on C and,
 * where budgets exist, 50 already used in A's March budget.
 */
#include "ledger_fixture.h"

#include "core/state/collection_snapshot.h"
#include "core/state/snapshot_keys.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QTest>

namespace {

// Accounts A and B (100 each) and C (0), with March budgets for A and B and an April budget
// for A when asked for.
struct Ledger
{
    // Declared before the repository, which takes pointers to this fixture's client and store:
    // members are constructed in this order and destroyed in reverse, so the pointers hold for the
    // repository's whole life.
    LedgerFixture fixture;
    TransactionRepository repository{&fixture.client(), &fixture.store()};
    QHash<QString, qint64> accounts;
    QHash<QString, qint64> budgets; // "A 2025-03" -> id

    // Ids are kept under short names, so that tests and tables can speak of "A" or "A 2025-03".
    // Without budgets the budgets hash stays empty, and used() must not be asked for a figure.
    explicit Ledger(bool withBudgets = true)
    {
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
            accounts[name] = fixture.addAccount(name, 100);
        accounts[QStringLiteral("C")] = fixture.addAccount(QStringLiteral("C"), 0);
        if (withBudgets) {
            // Starts with 50 already used, so a charge that adds to the figure can be told from
            // one that overwrites it: an expense of 30 must give 80, not 30.
            budgets[QStringLiteral("A 2025-03")] =
                fixture.addBudget(accounts[QStringLiteral("A")], QStringLiteral("2025-03"), 50);
            // A second month for the same account shows whether a charge goes by the transaction's
            // date and not by the account alone.
            budgets[QStringLiteral("A 2025-04")] =
                fixture.addBudget(accounts[QStringLiteral("A")], QStringLiteral("2025-04"), 0);
            budgets[QStringLiteral("B 2025-03")] =
                fixture.addBudget(accounts[QStringLiteral("B")], QStringLiteral("2025-03"), 0);
        }
    }

    // `route` names the accounts: "A" pays an expense or receives an income, "A>B" is a transfer.
    TransactionModel transaction(const QString &type, const QString &route, double amount, QDate date,
                                 const QString &category = {}, std::optional<qint64> id = {})
    {
        // Skipping empty parts turns an empty route into an empty list, so neither account is set.
        // The tables use this to build transactions that lack their account.
        const QStringList ends = route.split(u'>', Qt::SkipEmptyParts);
        // Noon leaves twelve hours to either side, so a smaller time zone shift cannot move the
        // entry to another day and with it to another month's budget.
        TransactionModel::Fields fields{
            .id = id, .amount = amount, .type = type, .time = RecordTime(QDateTime(date, QTime(12, 0)))};
        // With a single name the type decides the side: an income fills toAccount, while every
        // other type, even a transfer or an unknown one, fills fromAccount. A transfer with route
        // "A" therefore lacks its toAccount.
        if (ends.size() == 2) {
            fields.fromAccount = accounts.value(ends.first());
            fields.toAccount = accounts.value(ends.last());
        } else if (ends.size() == 1) {
            (type == u"income" ? fields.toAccount : fields.fromAccount) = accounts.value(ends.first());
        }
        // An empty argument leaves the field unset instead of storing an empty string.
        if (!category.isEmpty())
            fields.category = category;
        return TransactionModel(fields);
    }

    // Reads the backend's figure by id. A name that is not in the hash gives id 0, so a misspelt
    // name is not reported here.
    double balance(const QString &name) { return fixture.balance(accounts.value(name)); }
    double used(const QString &budget) { return fixture.usedAmount(budgets.value(budget)); }
};

const QDate march15(2025, 3, 15);

// Gives the rows stored under a key. Absent text and text that cannot be decoded both come back as
// an empty array, so an empty result does not prove that a snapshot was ever written.
QJsonArray snapshot(PreferencesStore &store, const QString &key)
{
    const std::optional<QByteArray> text = awaitOrFail(store.getUtf8Text(key));
    return text ? decodeSnapshot(*text, {}).value_or(DecodedSnapshot{}).rows : QJsonArray();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the _data ending, or
// once if there is none. The Ledger is a local of each test function, so balances start afresh for
// every row.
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

// The four figures in each row are the state after the save. They are worked out from balances of
// 100 and 100 and from used amounts of 50 for A and 0 for B.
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

    // A pays: 100 - 30 = 70, and its March budget goes from 50 to 50 + 30 = 80.
    QTest::newRow("expense") << QStringLiteral("expense") << QStringLiteral("A") << 30.0 << QString() << true << 70.0
                             << 100.0 << 80.0 << 0.0;
    // The two used amounts are only placeholders here, since the test compares them only when
    // budgets exist.
    QTest::newRow("expense, no budget") << QStringLiteral("expense") << QStringLiteral("A") << 30.0 << QString()
                                        << false << 70.0 << 100.0 << 0.0 << 0.0;
    // The income raises B to 100 + 500 = 600 and must not lower or raise B's budget, though one
    // exists for that month.
    QTest::newRow("income, budget untouched") << QStringLiteral("income") << QStringLiteral("B") << 500.0
                                              << QStringLiteral("工资") << true << 100.0 << 600.0 << 50.0 << 0.0;
    // This category makes a transfer count as spending of the paying account: 50 + 200 = 250 for
    // A, while B's budget stays at 0. A ends at 100 - 200 = -100, so a balance may go below zero.
    QTest::newRow("transfer 计入预算") << QStringLiteral("transfer") << QStringLiteral("A>B") << 200.0
                                       << QStringLiteral("计入预算") << true << -100.0 << 300.0 << 250.0 << 0.0;
    // The second category that charges the budget, with the same figures as the first.
    QTest::newRow("transfer 生活费划拨") << QStringLiteral("transfer") << QStringLiteral("A>B") << 200.0
                                         << QStringLiteral("生活费划拨") << true << -100.0 << 300.0 << 250.0 << 0.0;
    // The money moves just the same, but with no category the budget keeps its 50.
    QTest::newRow("transfer without category") << QStringLiteral("transfer") << QStringLiteral("A>B") << 200.0
                                               << QString() << true << -100.0 << 300.0 << 50.0 << 0.0;
    // Having some category is not enough: only the two above charge the budget in this table.
    QTest::newRow("transfer, other category") << QStringLiteral("transfer") << QStringLiteral("A>B") << 200.0
                                              << QStringLiteral("还款") << true << -100.0 << 300.0 << 50.0 << 0.0;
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
    // False and no earlier transaction mean a new entry. The edit test passes true together with
    // the stored one.
    const TransactionModel stored = awaitOrFail(ledger.repository.saveTransaction(false, std::nullopt, entered));

    QVERIFY(stored.id().has_value());
    // The stored transaction must equal the entered one in every field and differ only by the id
    // it was given, so a field dropped or altered on the way fails the comparison.
    QJsonObject expectedRow = entered.toJson();
    expectedRow.insert(QStringLiteral("id"), *stored.id());
    QCOMPARE(stored.toJson(), expectedRow);
    QCOMPARE(ledger.fixture.rows(QStringLiteral("transactions")).size(), 1);

    // QTEST compares with the column of that name in the current data row.
    QTEST(ledger.balance(QStringLiteral("A")), "balanceA");
    QTEST(ledger.balance(QStringLiteral("B")), "balanceB");
    // No route in the table names C, so its balance must stay at the starting 0.
    QCOMPARE(ledger.balance(QStringLiteral("C")), 0.0);
    if (withBudgets) {
        QTEST(ledger.used(QStringLiteral("A 2025-03")), "usedA");
        QTEST(ledger.used(QStringLiteral("B 2025-03")), "usedB");
        // The entry is dated 15 March, so April must stay untouched even when A's March budget is
        // charged.
        QCOMPARE(ledger.used(QStringLiteral("A 2025-04")), 0.0);
    } else {
        QVERIFY(ledger.fixture.rows(QStringLiteral("budgets")).isEmpty()); // no budget is made for the expense
    }

    // The snapshots were refreshed after the write: they already hold the new balance.
    QFETCH(double, balanceA);
    const QJsonArray accounts = snapshot(ledger.fixture.store(), SnapshotKeys::accounts);
    // The snapshot holds the whole accounts table, A, B and C, and not just the accounts that the
    // transaction touched.
    QCOMPARE(accounts.size(), 3);
    for (const QJsonValue &account : accounts) {
        if (account[QStringLiteral("id")].toInteger() == ledger.accounts[QStringLiteral("A")])
            QCOMPARE(account[QStringLiteral("balance")].toDouble(), balanceA);
    }
    QCOMPARE(snapshot(ledger.fixture.store(), SnapshotKeys::transactions).size(), 1);
}

// The operation column picks the repository method and the type column what the transaction says
// it is, so the two can be made to disagree. The message is compared in full.
void TransactionRepositoryTest::refusedTransactionWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown type") << QStringLiteral("save") << QStringLiteral("refund") << QStringLiteral("A")
                                  << QStringLiteral("Unknown transaction type: refund");
    // The message ends in a blank because the empty type is appended to it as it stands.
    QTest::newRow("empty type") << QStringLiteral("save") << QString() << QStringLiteral("A")
                                << QStringLiteral("Unknown transaction type: ");
    // The empty route leaves both accounts unset.
    QTest::newRow("income without toAccount") << QStringLiteral("save") << QStringLiteral("income") << QString()
                                              << QStringLiteral("Income must specify toAccount");
    QTest::newRow("expense without fromAccount") << QStringLiteral("save") << QStringLiteral("expense") << QString()
                                                 << QStringLiteral("Expense must specify fromAccount");
    // One name fills only fromAccount, so this row covers a transfer without its receiving side.
    QTest::newRow("transfer with one account")
        << QStringLiteral("save") << QStringLiteral("transfer") << QStringLiteral("A")
        << QStringLiteral("Transfer must specify both fromAccount and toAccount");
    // In this row and the next two the accounts suit the stated type, so the transaction would be
    // a valid one to save. Only the mismatch between type and method can be the reason for the
    // refusal.
    QTest::newRow("recordExpense of an income") << QStringLiteral("expense") << QStringLiteral("income")
                                                << QStringLiteral("B") << QStringLiteral("Type must be expense");
    QTest::newRow("recordIncome of an expense") << QStringLiteral("income") << QStringLiteral("expense")
                                                << QStringLiteral("A") << QStringLiteral("Type must be income");
    QTest::newRow("recordTransfer of an expense") << QStringLiteral("transfer") << QStringLiteral("expense")
                                                  << QStringLiteral("A") << QStringLiteral("Type must be transfer");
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
    // The lambda has no co_await or co_return, so it is a plain function that passes on the
    // repository's task. It captures by reference, and the captured locals live until the end of
    // the test, well past the waiting.
    auto run = [&]() -> QCoro::Task<TransactionModel> {
        if (operation == u"expense")
            return repository.recordExpense(entered);
        if (operation == u"income")
            return repository.recordIncome(entered);
        if (operation == u"transfer")
            return repository.recordTransfer(entered);
        return repository.saveTransaction(false, std::nullopt, entered);
    };
    // The result holds either the transaction or the error, so a refusal can be examined here as a
    // value.
    const auto result = awaitResult(run());

    // Null when the call succeeded. The check below must come first, because the following lines
    // read through the pointer.
    const AppError *error = std::get_if<AppError>(&result);
    QVERIFY(error);
    QCOMPARE(error->kind(), AppError::Kind::InvalidArgument);
    QCOMPARE(error->message(), message);
    QVERIFY(ledger.fixture.rows(QStringLiteral("transactions")).isEmpty());
    // These are the starting figures: a refusal must come before any balance or budget is moved,
    // not only before the row is inserted.
    QCOMPARE(ledger.balance(QStringLiteral("A")), 100.0);
    QCOMPARE(ledger.balance(QStringLiteral("B")), 100.0);
    QCOMPARE(ledger.used(QStringLiteral("A 2025-03")), 50.0);
    // Asks for the raw text and not for snapshot(), which would also return an empty array for a
    // stored but empty list. The key must not exist at all.
    QVERIFY(!awaitOrFail(ledger.fixture.store().getString(SnapshotKeys::transactions)));
}

// Each row gives the edited transaction and the figures after both steps, the first save and then
// the edit. The edit must take back the old effect and apply the new one.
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
    // The first save leaves A at 70 with 80 used. The edit takes 20 more: 70 - 20 = 50 and 80 + 20
    // = 100.
    QTest::newRow("amount 30 -> 50") << QStringLiteral("expense") << QStringLiteral("A") << QString()
                                     << QStringLiteral("expense") << QStringLiteral("A") << 50.0 << march31 << QString()
                                     << 50.0 << 100.0 << 100.0 << 0.0 << 0.0;
    // A gets its 30 back and its budget returns to 50. B pays instead, 100 - 30 = 70, and B's own
    // March budget takes the 30.
    QTest::newRow("paid from B instead of A")
        << QStringLiteral("expense") << QStringLiteral("A") << QString() << QStringLiteral("expense")
        << QStringLiteral("B") << 30.0 << march31 << QString() << 100.0 << 70.0 << 50.0 << 0.0 << 30.0;
    // One day's difference changes the budget month: March falls from 80 back to 50 and April
    // rises from 0 to 30. The balance stays at 70, as the amount and the account are the same.
    QTest::newRow("31 March -> 1 April") << QStringLiteral("expense") << QStringLiteral("A") << QString()
                                         << QStringLiteral("expense") << QStringLiteral("A") << 30.0
                                         << QDate(2025, 4, 1) << QString() << 70.0 << 100.0 << 50.0 << 30.0 << 0.0;
    // The old expense is undone, so A is at 100 and its budget at 50 again. B then receives 100 +
    // 30 = 130, and no budget is charged for an income.
    QTest::newRow("expense -> income into B")
        << QStringLiteral("expense") << QStringLiteral("A") << QString() << QStringLiteral("income")
        << QStringLiteral("B") << 30.0 << march31 << QString() << 100.0 << 130.0 << 50.0 << 0.0 << 0.0;
    // The stored row must lose the mark too, or it would say the transfer counts.
    QTest::newRow("transfer loses its budget mark")
        << QStringLiteral("transfer") << QStringLiteral("A>B") << QStringLiteral("计入预算")
        << QStringLiteral("transfer") << QStringLiteral("A>B") << 30.0 << march31 << QString() << 70.0 << 130.0 << 50.0
        << 0.0 << 0.0;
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
    // The first version is really saved, so its effects are in place and it has the id that the
    // edit needs.
    const TransactionModel before = awaitOrFail(ledger.repository.saveTransaction(
        false, std::nullopt, ledger.transaction(beforeType, beforeRoute, 30, QDate(2025, 3, 31), beforeCategory)));

    // Carries the id of the stored version, so the edit addresses that row and does not describe a
    // new one.
    const TransactionModel after =
        ledger.transaction(afterType, afterRoute, afterAmount, afterDate, afterCategory, before.id());
    // The edit is given both versions, the old with the effects to undo and the new with those to
    // apply.
    const TransactionModel saved = awaitOrFail(ledger.repository.saveTransaction(true, before, after));

    QCOMPARE(saved.toJson(), after.toJson());
    QTEST(ledger.balance(QStringLiteral("A")), "balanceA");
    QTEST(ledger.balance(QStringLiteral("B")), "balanceB");
    QTEST(ledger.used(QStringLiteral("A 2025-03")), "usedAMarch");
    QTEST(ledger.used(QStringLiteral("A 2025-04")), "usedAApril");
    QTEST(ledger.used(QStringLiteral("B 2025-03")), "usedBMarch");
    const QJsonArray rows = ledger.fixture.rows(QStringLiteral("transactions"));
    // Still one row: the edit changes the entry in place and adds none.
    QCOMPARE(rows.size(), 1);
    // The row goes through the model first, so that both sides of the comparison are written by
    // the same toJson.
    QCOMPARE(TransactionModel::fromJson(rows.first().toObject()).toJson(), after.toJson());
}

void TransactionRepositoryTest::deletingExpenseTakesBackItsCashback()
{
    Ledger ledger;
    CashbackRepository cashbacks(&ledger.fixture.client(), &ledger.fixture.store());
    const TransactionModel expense = awaitOrFail(ledger.repository.saveTransaction(
        false, std::nullopt, ledger.transaction(QStringLiteral("expense"), QStringLiteral("A"), 30, march15)));
    // The cashback of 5 goes to C and also lowers what the expense charged to A's budget: 50 + 30
    // - 5 = 75.
    awaitOrFail(cashbacks.recordCashback(CashbackModel({.expenseTransactionId = *expense.id(),
                                                        .cashbackAmount = 5,
                                                        .receiveAccount = ledger.accounts[QStringLiteral("C")]})));
    QCOMPARE(ledger.balance(QStringLiteral("C")), 5.0);
    QCOMPARE(ledger.used(QStringLiteral("A 2025-03")), 75.0);

    awaitOrFail(ledger.repository.deleteTransaction(expense));

    // Everything as before the expense: the cashback's lowering of the budget is given back
    // too, not only the expense's charge.
    QCOMPARE(ledger.balance(QStringLiteral("A")), 100.0);
    QCOMPARE(ledger.balance(QStringLiteral("C")), 0.0);
    // Taking back only the charge would leave 75 - 30 = 45. Giving back the cashback's 5 as well
    // restores the 50.
    QCOMPARE(ledger.used(QStringLiteral("A 2025-03")), 50.0);
    QVERIFY(ledger.fixture.rows(QStringLiteral("transactions")).isEmpty());
    // The cashback record must go together with its expense, or it would point to a transaction
    // that no longer exists.
    QVERIFY(ledger.fixture.rows(QStringLiteral("cashback_records")).isEmpty());
    QVERIFY(snapshot(ledger.fixture.store(), SnapshotKeys::transactions).isEmpty());
}

void TransactionRepositoryTest::deletingUsesTheSnapshotOnlyIdLimit_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<double>("balanceA");

    // Nothing was charged for this entry, and deleting it must not pay anything back: A stays at
    // 100.
    QTest::newRow("above the limit: snapshot only") << Q_INT64_C(1000000000001) << 100.0;
    // The limit itself still counts as a backend id, so the 30 is given back: 100 + 30 = 130. The
    // entry was never charged, so the rise comes from the deletion alone.
    QTest::newRow("at the limit: a backend entry") << Q_INT64_C(1000000000000) << 130.0;
}

void TransactionRepositoryTest::deletingUsesTheSnapshotOnlyIdLimit()
{
    QFETCH(qint64, id);
    Ledger ledger;
    // Neither entry is saved through the repository. They are only written into the snapshot
    // below, so the transactions table stays empty.
    const TransactionModel entry =
        ledger.transaction(QStringLiteral("expense"), QStringLiteral("A"), 30, march15, {}, id);
    // This second entry tells the two outcomes apart: it survives when only the snapshot is edited
    // and vanishes when the snapshot is rebuilt from the empty table.
    const TransactionModel other =
        ledger.transaction(QStringLiteral("expense"), QStringLiteral("A"), 12, march15, {}, 7);
    awaitOrFail(
        saveSnapshot(&ledger.fixture.store(), SnapshotKeys::transactions, QJsonArray{entry.toJson(), other.toJson()}));

    awaitOrFail(ledger.repository.deleteTransaction(entry));

    QTEST(ledger.balance(QStringLiteral("A")), "balanceA");
    const QJsonArray left = snapshot(ledger.fixture.store(), SnapshotKeys::transactions);
    // A snapshot-only entry leaves the rest of the snapshot as it was; a backend entry is
    // followed by a refresh from the (empty) table.
    QVERIFY(!left.contains(QJsonValue(entry.toJson())));
    // The comparison is strict, like the rule under test: one entry is left for 1000000000001 and
    // none for 1000000000000.
    QCOMPARE(left.size(), id > 1000000000000 ? 1 : 0);
}

void TransactionRepositoryTest::effectOnDeletedAccountIsSkipped()
{
    Ledger ledger;
    // Removes A from the backend only. The ledger still has its id, so the transfer below names an
    // account that no longer exists.
    awaitOrFail(ledger.fixture.client()
                    .from(QStringLiteral("accounts"))
                    .remove()
                    .eq(QStringLiteral("id"), ledger.accounts[QStringLiteral("A")])
                    .execute());

    // The save must succeed even so and still apply B's half of the transfer: 100 + 200 = 300.
    const TransactionModel transfer = awaitOrFail(
        ledger.repository.saveTransaction(false, std::nullopt,
                                          ledger.transaction(QStringLiteral("transfer"), QStringLiteral("A>B"), 200,
                                                             march15, QStringLiteral("计入预算"))));
    QCOMPARE(ledger.balance(QStringLiteral("B")), 300.0);

    // The deletion meets the same missing account when it takes the effect back, and must still
    // return B to 300 - 200 = 100.
    awaitOrFail(ledger.repository.deleteTransaction(transfer));
    QCOMPARE(ledger.balance(QStringLiteral("B")), 100.0);
    // Only B and C: skipping the effect must not bring A back as a new row.
    QCOMPARE(ledger.fixture.rows(QStringLiteral("accounts")).size(), 2);
    QVERIFY(ledger.fixture.rows(QStringLiteral("transactions")).isEmpty());
}

QTEST_GUILESS_MAIN(TransactionRepositoryTest)
#include "tst_transaction_repository.moc"
