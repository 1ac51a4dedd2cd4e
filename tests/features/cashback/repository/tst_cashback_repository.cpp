/*
 * Runs the cashback repository against the fixture's ledger backend and checks what its calls
 * leave in the tables. A test sets up accounts and budgets, adds the transaction the cashback
 * refers to, records or deletes the cashback, and reads balances, usage and records back.
 * Recording raises the receiver's balance and lowers the usage of the payer's budget for the month
 * of the expense; deleting reverses both. A refused or interrupted recording has to leave no
 * trace.
 */
#include "ledger_fixture.h"

#include "features/cashback/repository/cashback_repository.h"

#include <QTest>

namespace {

// Account A (100) pays the expenses, C (0) receives the cashback; A's budgets for August
// (100 used) and September (nothing used) when asked for.
struct Books
{
    // Must stay first: members are initialised in declaration order, and the repository and both
    // accounts are built from it. It is also destroyed last, after the repository that points into
    // it.
    LedgerFixture fixture;
    CashbackRepository repository{&fixture.client(), &fixture.store()};
    qint64 payer = fixture.addAccount(QStringLiteral("A"), 100);
    qint64 receiver = fixture.addAccount(QStringLiteral("C"), 0);
    // Both ids stay empty when no budgets are asked for, so they may be dereferenced only in books
    // that have them.
    std::optional<qint64> august;
    std::optional<qint64> september;

    // The accounts already exist when the body runs, so the budgets can refer to the payer.
    explicit Books(bool withBudgets = true, LedgerFixture::Route route = LedgerFixture::Route::Direct)
        : fixture(route)
    {
        if (withBudgets) {
            august = fixture.addBudget(payer, QStringLiteral("2026-08"), 100);
            september = fixture.addBudget(payer, QStringLiteral("2026-09"), 0);
        }
    }

    qint64 addTransaction(const QString &type, const QString &time)
    {
        QJsonObject row{
            {QStringLiteral("amount"), 100.0}, {QStringLiteral("type"), type}, {QStringLiteral("time"), time}};
        // An income names the payer's account as its target, while an expense or a transfer names
        // it as its source. A transfer gets the receiver as target too.
        row.insert(type == u"income" ? QStringLiteral("to_account") : QStringLiteral("from_account"), payer);
        if (type == u"transfer")
            row.insert(QStringLiteral("to_account"), receiver);
        return fixture.insertRow(QStringLiteral("transactions"), row);
    }

    // Always booked in September, so a budget picked by the cashback's own month instead of the
    // expense's would show up as a change in September's usage.
    CashbackModel cashback(qint64 expense, double amount)
    {
        return CashbackModel({.expenseTransactionId = expense,
                              .cashbackAmount = amount,
                              .receiveAccount = receiver,
                              .time = localTime(2026, 9, 2)});
    }
};

} // namespace

class CashbackRepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingRaisesBalanceAndLowersTheExpensesBudget_data();
    void recordingRaisesBalanceAndLowersTheExpensesBudget();
    void refusedCashbackWritesNothing_data();
    void refusedCashbackWritesNothing();
    void failedLaterStepLeavesNoRecord();
    void deletingRestoresBalanceAndBudget_data();
    void deletingRestoresBalanceAndBudget();
};

void CashbackRepositoryTest::recordingRaisesBalanceAndLowersTheExpensesBudget_data()
{
    QTest::addColumn<QString>("expenseTime");
    QTest::addColumn<bool>("withBudgets");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("usedAugust");
    QTest::addColumn<double>("usedSeptember");

    // Every cashback is booked on 2 September.
    QTest::newRow("expense of 14 August") << QStringLiteral("2026-08-14T09:00:00.000") << true << 12.5 << 87.5 << 0.0;
    // Half an hour before the month turns, the expense still belongs to August.
    QTest::newRow("expense late on 31 August")
        << QStringLiteral("2026-08-31T23:30:00.000") << true << 12.5 << 87.5 << 0.0;
    // The usage may fall below zero: 100 - 150 = -50, with no stop at 0.
    QTest::newRow("more than the month's spending")
        << QStringLiteral("2026-08-14T09:00:00.000") << true << 150.0 << -50.0 << 0.0;
    // The two usage columns are not compared in this row, as there is no budget to read.
    QTest::newRow("no budget that month") << QStringLiteral("2026-08-14T09:00:00.000") << false << 12.5 << 0.0 << 0.0;
}

void CashbackRepositoryTest::recordingRaisesBalanceAndLowersTheExpensesBudget()
{
    QFETCH(QString, expenseTime);
    QFETCH(bool, withBudgets);
    QFETCH(double, amount);
    Books books(withBudgets);
    const qint64 expense = books.addTransaction(QStringLiteral("expense"), expenseTime);

    awaitOrFail(books.repository.recordCashback(books.cashback(expense, amount)));

    QCOMPARE(books.fixture.balance(books.receiver), amount);
    // The expense was inserted as a bare row and the cashback goes to the other account, so the
    // payer's balance stays at its start.
    QCOMPARE(books.fixture.balance(books.payer), 100.0);
    if (withBudgets) {
        // QTEST compares with the named column of the current row, here 100 - 12.5 = 87.5 in the
        // first one.
        QTEST(books.fixture.usedAmount(*books.august), "usedAugust");
        QTEST(books.fixture.usedAmount(*books.september), "usedSeptember");
    } else {
        // Recording must not create a budget for a month that has none.
        QVERIFY(books.fixture.rows(QStringLiteral("budgets")).isEmpty());
    }
    const QJsonArray records = books.fixture.rows(QStringLiteral("cashback_records"));
    QCOMPARE(records.size(), 1);
    const CashbackModel stored = CashbackModel::fromJson(records[0].toObject());
    QCOMPARE(stored.expenseTransactionId(), expense);
    QCOMPARE(stored.cashbackAmount(), amount);
    QCOMPARE(stored.receiveAccount(), books.receiver);
    QCOMPARE(stored.time().toIsoText(), QStringLiteral("2026-09-02T12:00:00.000"));
}

void CashbackRepositoryTest::refusedCashbackWritesNothing_data()
{
    QTest::addColumn<QString>("earnedBy");
    QTest::addColumn<bool>("receiverDeleted");
    QTest::addColumn<QString>("message"); // empty: the backend's own

    // An empty type means no transaction is added, and the test uses an id that does not exist.
    QTest::newRow("no such transaction") << QString() << false << QStringLiteral("Transaction not found");
    QTest::newRow("an income") << QStringLiteral("income") << false << QStringLiteral("Not an expense");
    QTest::newRow("a transfer") << QStringLiteral("transfer") << false << QStringLiteral("Not an expense");
    // The expense itself is valid here, so the error comes from the backend and its wording is not
    // checked.
    QTest::newRow("receiving account deleted") << QStringLiteral("expense") << true << QString();
}

void CashbackRepositoryTest::refusedCashbackWritesNothing()
{
    QFETCH(QString, earnedBy);
    QFETCH(bool, receiverDeleted);
    QFETCH(QString, message);
    Books books;
    const qint64 transaction =
        earnedBy.isEmpty() ? 424242 : books.addTransaction(earnedBy, QStringLiteral("2026-08-14T09:00:00.000"));
    if (receiverDeleted)
        awaitOrFail(books.fixture.client()
                        .from(QStringLiteral("accounts"))
                        .remove()
                        .eq(QStringLiteral("id"), books.receiver)
                        .execute());

    // Holds the error if the call failed and is empty if it succeeded, so it is checked before it
    // is read.
    const std::optional<AppError> error =
        awaitFailure(books.repository.recordCashback(books.cashback(transaction, 12.5)));

    QVERIFY(error);
    if (!message.isEmpty()) {
        QCOMPARE(error->message(), message);
        QCOMPARE(error->kind(), AppError::Kind::InvalidArgument);
    }
    QVERIFY(books.fixture.rows(QStringLiteral("cashback_records")).isEmpty());
    QCOMPARE(books.fixture.balance(books.payer), 100.0);
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
    // A deleted account has no balance left to read.
    if (!receiverDeleted)
        QCOMPARE(books.fixture.balance(books.receiver), 0.0);
}

void CashbackRepositoryTest::failedLaterStepLeavesNoRecord()
{
    // Requests go through a proxy here, so that the test can cut off a single one of them.
    Books books(true, LedgerFixture::Route::ThroughProxy);
    const qint64 expense = books.addTransaction(QStringLiteral("expense"), QStringLiteral("2026-08-14T09:00:00.000"));
    // Drops only the call that adjusts the budget and forwards the rest. The blank at the end
    // closes the path, so a longer path with the same start does not match.
    books.fixture.proxy().setRule([](const QByteArray &line) {
        return line.startsWith("POST /rest/v1/rpc/adjust_budget_used_amount ") ? InterceptingProxy::Action::Drop
                                                                               : InterceptingProxy::Action::Forward;
    });

    const std::optional<AppError> error = awaitFailure(books.repository.recordCashback(books.cashback(expense, 12.5)));

    QVERIFY(error);
    QVERIFY(error->isConnectionFailure());
    // Lifted before the tables are checked, so no later request is dropped.
    books.fixture.proxy().setRule({});
    // The record and the balance it had already raised are taken back.
    QVERIFY(books.fixture.rows(QStringLiteral("cashback_records")).isEmpty());
    QCOMPARE(books.fixture.balance(books.receiver), 0.0);
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
}

void CashbackRepositoryTest::deletingRestoresBalanceAndBudget_data()
{
    QTest::addColumn<bool>("receiverDeleted");
    QTest::newRow("receiving account kept") << false;
    // The record must be deletable, and the budget restored, even when there is no longer a
    // balance to lower.
    QTest::newRow("receiving account deleted") << true;
}

void CashbackRepositoryTest::deletingRestoresBalanceAndBudget()
{
    QFETCH(bool, receiverDeleted);
    Books books;
    const qint64 expense = books.addTransaction(QStringLiteral("expense"), QStringLiteral("2026-08-14T09:00:00.000"));
    awaitOrFail(books.repository.recordCashback(books.cashback(expense, 12.5)));
    // Read back from the table, so the model carries the id the backend gave it, which the one
    // passed to recordCashback() did not have.
    const CashbackModel recorded =
        CashbackModel::fromJson(books.fixture.rows(QStringLiteral("cashback_records"))[0].toObject());
    if (receiverDeleted)
        awaitOrFail(books.fixture.client()
                        .from(QStringLiteral("accounts"))
                        .remove()
                        .eq(QStringLiteral("id"), books.receiver)
                        .execute());

    awaitOrFail(books.repository.deleteCashback(recorded));

    QVERIFY(books.fixture.rows(QStringLiteral("cashback_records")).isEmpty());
    // Recording lowered this to 87.5, and deleting adds the 12.5 back.
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
    // Only the payer remains if the receiver was deleted; undoing the cashback must not bring the
    // account back.
    QCOMPARE(books.fixture.rows(QStringLiteral("accounts")).size(), receiverDeleted ? 1 : 2);
    if (!receiverDeleted)
        QCOMPARE(books.fixture.balance(books.receiver), 0.0);
}

QTEST_GUILESS_MAIN(CashbackRepositoryTest)
#include "tst_cashback_repository.moc"
