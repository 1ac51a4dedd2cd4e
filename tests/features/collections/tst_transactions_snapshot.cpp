/*
 * Checks that loading a stored snapshot filters it and writes the filtered form back. Each data
 * row supplies the id of a probe transaction; the test seeds a store with that probe and a second
 * row, builds a provider over it and waits until the provider opens its stream. The list in memory
 * and the stored text are then both checked against the same flag, so filtering only one of them
 * fails.
 */
#include "fake_table_stream.h"

#include "core/state/collection_snapshot.h"
#include "core/state/snapshot_keys.h"
#include "core/store/preferences_store.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The transactions snapshot is cleaned as it is loaded: rows whose id is a number above
// 2000000000000 are dropped from the list and from the stored snapshot.
class TestTransactionsSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanUpOnLoad_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<bool>("kept");
        // The limit is strict: 2000000000000 itself stays and 2000000000001 goes.
        QTest::newRow("exactly 2000000000000") << QJsonValue(qint64(2000000000000)) << true;
        QTest::newRow("one more") << QJsonValue(qint64(2000000000001)) << false;
        QTest::newRow("far above, as a fraction") << QJsonValue(3.5e12) << false;
        QTest::newRow("a small id") << QJsonValue(7) << true;
        // Null is not a number, so it cannot exceed the limit and the row is kept.
        QTest::newRow("no id") << QJsonValue(QJsonValue::Null) << true;
    }

    void cleanUpOnLoad()
    {
        QFETCH(QJsonValue, id);
        QFETCH(bool, kept);

        const QJsonObject probe{{"id", id},
                                {"from_account", 1},
                                {"amount", 12.5},
                                {"type", "expense"},
                                {"time", "2025-03-07T21:05:00"},
                                {"user_id", "u-1"}};
        const QJsonObject other{
            {"id", 1}, {"to_account", 2}, {"amount", 3}, {"type", "income"}, {"time", "2025-03-06T08:00:00"}};
        // The probe goes first so that last() is the row with id 1 whether or not the probe
        // survives.
        const QJsonArray stored{probe, other};

        QTemporaryDir dir;
        PreferencesStore store(dir.path());
        QCoro::waitFor(store.setUtf8Text(SnapshotKeys::transactions, encodeSnapshot(stored)));

        TransactionRepository repository(nullptr, &store);
        FakeStreams streams;
        TransactionsProvider transactions(
            [&] {
                // Only the stream is replaced. The lambdas capture by reference, so repository and
                // streams must be declared before the provider and outlive it.
                CollectionSource source = repository.watchTransactions();
                source.openStream = [&] { return streams.open(); };
                return source;
            },
            10s);
        QTRY_VERIFY(streams.current()); // the snapshot step is over

        QCOMPARE(transactions.value().size(), kept ? 2 : 1);
        QCOMPARE(transactions.value().last().id(), std::optional<qint64>(1));
        const QJsonArray expectedStored = kept ? stored : QJsonArray{other};
        QCOMPARE(QCoro::waitFor(store.getUtf8Text(SnapshotKeys::transactions)),
                 std::optional(encodeSnapshot(expectedStored)));
    }
};

QTEST_GUILESS_MAIN(TestTransactionsSnapshot)
#include "tst_transactions_snapshot.moc"
