#include "ledger_fixture.h"

#include "core/async/await_all.h"
#include "core/ledger/ledger_adjustments.h"

#include <QElapsedTimer>
#include <QTest>

// Two installations of the program signed in as the same user move the same numbers at the
// same moment. Every change must count: the adjustments are single increments in the backend,
// so there is no window between a read and a write in which the other device's change is lost.
class ConcurrentAdjustmentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoDevicesLoseNoChange_data();
    void twoDevicesLoseNoChange();
};

void ConcurrentAdjustmentsTest::twoDevicesLoseNoChange_data()
{
    QTest::addColumn<bool>("budget");
    QTest::newRow("account balance") << false;
    QTest::newRow("budget used amount") << true;
}

void ConcurrentAdjustmentsTest::twoDevicesLoseNoChange()
{
    QFETCH(bool, budget);
    constexpr int perDevice = 500;
    LedgerFixture fixture;
    MemoryCredentialStore otherCredentials;
    const std::unique_ptr<BackendClient> otherClient = fixture.signInElsewhere(&otherCredentials);
    const qint64 account = fixture.addAccount(QStringLiteral("共用卡"), 0);
    const qint64 budgetId = fixture.addBudget(account, QStringLiteral("2026-08"), 0);
    const RecordTime august = localTime(2026, 8, 14);

    const LedgerAdjustments here(&fixture.client());
    const LedgerAdjustments there(otherClient.get());
    QElapsedTimer clock;
    clock.start();
    std::vector<QCoro::Task<>> adjustments;
    for (int i = 0; i < perDevice; ++i) {
        for (const LedgerAdjustments *device : {&here, &there}) {
            adjustments.push_back(budget ? device->adjustBudgetUsedAmount(account, august, 1)
                                         : device->adjustAccountBalance(account, 1));
        }
    }
    awaitOrFail(awaitAll(std::move(adjustments)));
    qInfo("%d adjustments from two clients in %lld ms", 2 * perDevice, qint64(clock.elapsed()));

    const double total = budget ? fixture.usedAmount(budgetId) : fixture.balance(account);
    QCOMPARE(total, 2.0 * perDevice);
    QVERIFY(total == 2.0 * perDevice); // exactly, not within QCOMPARE's tolerance
}

QTEST_GUILESS_MAIN(ConcurrentAdjustmentsTest)
#include "tst_concurrent_adjustments.moc"
