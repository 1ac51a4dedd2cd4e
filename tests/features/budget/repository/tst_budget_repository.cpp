/*
 * Checks that setting a monthly budget adds a row when there is none and otherwise changes only
 * the limit. Spending is booked through the ledger's adjustments and not through the repository,
 * so both sides must pick the same row for an account and month. Each test builds its own fixture,
 * awaits every write and then reads the table back.
 */
#include "ledger_fixture.h"

#include "core/ledger/ledger_adjustments.h"
#include "features/budget/repository/budget_repository.h"

#include <QTest>

namespace {

// Goes through the strict fromJson, so a row with a missing or mistyped key throws instead of
// giving default values.
BudgetModel budgetOf(const QJsonValue &row)
{
    return BudgetModel::fromJson(row.toObject());
}

} // namespace

class BudgetRepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setBudgetCreatesOnceThenChangesOnlyTheLimit();
    void setBudgetChangesTheBudgetTheLedgerMoves();
};

void BudgetRepositoryTest::setBudgetCreatesOnceThenChangesOnlyTheLimit()
{
    LedgerFixture fixture;
    BudgetRepository repository(&fixture.client(), &fixture.store());
    const qint64 account = fixture.addAccount(QStringLiteral("信用卡"), 0);

    awaitOrFail(repository.setBudget(
        BudgetModel({.month = QStringLiteral("2026-08"), .accountId = account, .limitAmount = 2000})));
    // The array is a snapshot, so the rows are fetched again after each write.
    QJsonArray rows = fixture.rows(QStringLiteral("budgets"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(budgetOf(rows[0]).limitAmount(), 2000.0);
    QCOMPARE(budgetOf(rows[0]).usedAmount(), 0.0);

    // Spending booked since then is kept when the limit changes.
    awaitOrFail(LedgerAdjustments(&fixture.client()).adjustBudgetUsedAmount(account, localTime(2026, 8, 14), 30));
    // The model passed in sets no used amount. The row must still keep the 30 booked above, so the
    // limit goes from 2000 to 2500 and nothing else is overwritten.
    awaitOrFail(repository.setBudget(
        BudgetModel({.month = QStringLiteral("2026-08"), .accountId = account, .limitAmount = 2500})));
    rows = fixture.rows(QStringLiteral("budgets"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(budgetOf(rows[0]).limitAmount(), 2500.0);
    QCOMPARE(budgetOf(rows[0]).usedAmount(), 30.0);

    // The same account in another month gets a row of its own, which the checks expect after the
    // first.
    awaitOrFail(repository.setBudget(
        BudgetModel({.month = QStringLiteral("2026-09"), .accountId = account, .limitAmount = 800})));
    rows = fixture.rows(QStringLiteral("budgets"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(budgetOf(rows[1]).month(), QStringLiteral("2026-09"));
    QCOMPARE(budgetOf(rows[1]).limitAmount(), 800.0);
}

void BudgetRepositoryTest::setBudgetChangesTheBudgetTheLedgerMoves()
{
    // Two rows for one account and month (made elsewhere): the limit set and the spending
    // booked must land on the same one.
    LedgerFixture fixture;
    BudgetRepository repository(&fixture.client(), &fixture.store());
    const qint64 account = fixture.addAccount(QStringLiteral("信用卡"), 0);
    // Both rows start with 0 used and a limit of 100, so any change shows which of them was hit.
    const qint64 first = fixture.addBudget(account, QStringLiteral("2026-08"), 0, 100);
    const qint64 second = fixture.addBudget(account, QStringLiteral("2026-08"), 0, 100);

    awaitOrFail(repository.setBudget(
        BudgetModel({.month = QStringLiteral("2026-08"), .accountId = account, .limitAmount = 2500})));
    // 14 August falls in the month 2026-08, so the spending matches both rows and one has to be
    // chosen.
    awaitOrFail(LedgerAdjustments(&fixture.client()).adjustBudgetUsedAmount(account, localTime(2026, 8, 14), 30));

    const QJsonArray rows = fixture.rows(QStringLiteral("budgets"));
    // The row added first takes both changes, 2500 as limit and 30 as used. The second keeps its
    // 100 and 0, which shows that the two writes were not split between the rows.
    QCOMPARE(budgetOf(rows[0]).id(), first);
    QCOMPARE(budgetOf(rows[0]).limitAmount(), 2500.0);
    QCOMPARE(budgetOf(rows[0]).usedAmount(), 30.0);
    QCOMPARE(budgetOf(rows[1]).id(), second);
    QCOMPARE(budgetOf(rows[1]).limitAmount(), 100.0);
    QCOMPARE(budgetOf(rows[1]).usedAmount(), 0.0);
}

QTEST_GUILESS_MAIN(BudgetRepositoryTest)
#include "tst_budget_repository.moc"
