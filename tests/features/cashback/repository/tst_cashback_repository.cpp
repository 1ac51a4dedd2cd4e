#include "ledger_fixture.h"

#include "features/cashback/repository/cashback_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Account A (100) pays the expenses, C (0) receives the cashback; A's budgets for August
// (100 used) and September (nothing used) when asked for.
struct Books
{
    LedgerFixture fixture;
    CashbackRepository repository{&fixture.client(), &fixture.store()};
    qint64 payer = fixture.addAccount(u"A"_s, 100);
    qint64 receiver = fixture.addAccount(u"C"_s, 0);
    std::optional<qint64> august;
    std::optional<qint64> september;

    explicit Books(bool withBudgets = true, LedgerFixture::Route route = LedgerFixture::Route::Direct)
        : fixture(route)
    {
        if (withBudgets) {
            august = fixture.addBudget(payer, u"2026-08"_s, 100);
            september = fixture.addBudget(payer, u"2026-09"_s, 0);
        }
    }

    qint64 addTransaction(const QString &type, const QString &time)
    {
        QJsonObject row{{u"amount"_s, 100.0}, {u"type"_s, type}, {u"time"_s, time}};
        row.insert(type == u"income" ? u"to_account"_s : u"from_account"_s, payer);
        if (type == u"transfer")
            row.insert(u"to_account"_s, receiver);
        return fixture.insertRow(u"transactions"_s, row);
    }

    CashbackModel cashback(qint64 expense, double amount)
    {
        return CashbackModel({.expenseTransactionId = expense, .cashbackAmount = amount, .receiveAccount = receiver,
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
    QTest::newRow("expense of 14 August") << u"2026-08-14T09:00:00.000"_s << true << 12.5 << 87.5 << 0.0;
    QTest::newRow("expense late on 31 August") << u"2026-08-31T23:30:00.000"_s << true << 12.5 << 87.5 << 0.0;
    QTest::newRow("more than the month's spending") << u"2026-08-14T09:00:00.000"_s << true << 150.0 << -50.0 << 0.0;
    QTest::newRow("no budget that month") << u"2026-08-14T09:00:00.000"_s << false << 12.5 << 0.0 << 0.0;
}

void CashbackRepositoryTest::recordingRaisesBalanceAndLowersTheExpensesBudget()
{
    QFETCH(QString, expenseTime);
    QFETCH(bool, withBudgets);
    QFETCH(double, amount);
    Books books(withBudgets);
    const qint64 expense = books.addTransaction(u"expense"_s, expenseTime);

    awaitOrFail(books.repository.recordCashback(books.cashback(expense, amount)));

    QCOMPARE(books.fixture.balance(books.receiver), amount);
    QCOMPARE(books.fixture.balance(books.payer), 100.0);
    if (withBudgets) {
        QTEST(books.fixture.usedAmount(*books.august), "usedAugust");
        QTEST(books.fixture.usedAmount(*books.september), "usedSeptember");
    } else {
        QVERIFY(books.fixture.rows(u"budgets"_s).isEmpty());
    }
    const QJsonArray records = books.fixture.rows(u"cashback_records"_s);
    QCOMPARE(records.size(), 1);
    const CashbackModel stored = CashbackModel::fromJson(records[0].toObject());
    QCOMPARE(stored.expenseTransactionId(), expense);
    QCOMPARE(stored.cashbackAmount(), amount);
    QCOMPARE(stored.receiveAccount(), books.receiver);
    QCOMPARE(stored.time().toIsoText(), u"2026-09-02T12:00:00.000"_s);
}

void CashbackRepositoryTest::refusedCashbackWritesNothing_data()
{
    QTest::addColumn<QString>("earnedBy");
    QTest::addColumn<bool>("receiverDeleted");
    QTest::addColumn<QString>("message"); // empty: the backend's own

    QTest::newRow("no such transaction") << QString() << false << u"Transaction not found"_s;
    QTest::newRow("an income") << u"income"_s << false << u"Not an expense"_s;
    QTest::newRow("a transfer") << u"transfer"_s << false << u"Not an expense"_s;
    QTest::newRow("receiving account deleted") << u"expense"_s << true << QString();
}

void CashbackRepositoryTest::refusedCashbackWritesNothing()
{
    QFETCH(QString, earnedBy);
    QFETCH(bool, receiverDeleted);
    QFETCH(QString, message);
    Books books;
    const qint64 transaction = earnedBy.isEmpty() ? 424242 : books.addTransaction(earnedBy, u"2026-08-14T09:00:00.000"_s);
    if (receiverDeleted)
        awaitOrFail(books.fixture.client().from(u"accounts"_s).remove().eq(u"id"_s, books.receiver).execute());

    const std::optional<AppError> error = awaitFailure(books.repository.recordCashback(books.cashback(transaction, 12.5)));

    QVERIFY(error);
    if (!message.isEmpty()) {
        QCOMPARE(error->message(), message);
        QCOMPARE(error->kind(), AppError::Kind::InvalidArgument);
    }
    QVERIFY(books.fixture.rows(u"cashback_records"_s).isEmpty());
    QCOMPARE(books.fixture.balance(books.payer), 100.0);
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
    if (!receiverDeleted)
        QCOMPARE(books.fixture.balance(books.receiver), 0.0);
}

void CashbackRepositoryTest::failedLaterStepLeavesNoRecord()
{
    Books books(true, LedgerFixture::Route::ThroughProxy);
    const qint64 expense = books.addTransaction(u"expense"_s, u"2026-08-14T09:00:00.000"_s);
    books.fixture.proxy().setRule([](const QByteArray &line) {
        return line.startsWith("POST /rest/v1/rpc/adjust_budget_used_amount ") ? InterceptingProxy::Action::Drop
                                                                              : InterceptingProxy::Action::Forward;
    });

    const std::optional<AppError> error = awaitFailure(books.repository.recordCashback(books.cashback(expense, 12.5)));

    QVERIFY(error);
    QVERIFY(error->isConnectionFailure());
    books.fixture.proxy().setRule({});
    // The record and the balance it had already raised are taken back.
    QVERIFY(books.fixture.rows(u"cashback_records"_s).isEmpty());
    QCOMPARE(books.fixture.balance(books.receiver), 0.0);
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
}

void CashbackRepositoryTest::deletingRestoresBalanceAndBudget_data()
{
    QTest::addColumn<bool>("receiverDeleted");
    QTest::newRow("receiving account kept") << false;
    QTest::newRow("receiving account deleted") << true;
}

void CashbackRepositoryTest::deletingRestoresBalanceAndBudget()
{
    QFETCH(bool, receiverDeleted);
    Books books;
    const qint64 expense = books.addTransaction(u"expense"_s, u"2026-08-14T09:00:00.000"_s);
    awaitOrFail(books.repository.recordCashback(books.cashback(expense, 12.5)));
    const CashbackModel recorded = CashbackModel::fromJson(books.fixture.rows(u"cashback_records"_s)[0].toObject());
    if (receiverDeleted)
        awaitOrFail(books.fixture.client().from(u"accounts"_s).remove().eq(u"id"_s, books.receiver).execute());

    awaitOrFail(books.repository.deleteCashback(recorded));

    QVERIFY(books.fixture.rows(u"cashback_records"_s).isEmpty());
    QCOMPARE(books.fixture.usedAmount(*books.august), 100.0);
    QCOMPARE(books.fixture.rows(u"accounts"_s).size(), receiverDeleted ? 1 : 2);
    if (!receiverDeleted)
        QCOMPARE(books.fixture.balance(books.receiver), 0.0);
}

QTEST_GUILESS_MAIN(CashbackRepositoryTest)
#include "tst_cashback_repository.moc"
