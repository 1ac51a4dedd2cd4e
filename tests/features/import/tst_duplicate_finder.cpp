/*
 * Checks, case by case, when DuplicateFinder counts an imported row as already in the ledger. Each
 * case gives the ledger's entries, the rows to import and one expected flag per row. The test
 * builds a single finder from the ledger and hands it the rows in order, so a row that takes an
 * entry can change the answer for a later one.
 */
#include "features/import/models/duplicate_finder.h"

#include <QTest>

using Entry = DuplicateFinder::Entry;

// Stands outside the namespaces because the macro specialises a template of Qt's at global scope.
Q_DECLARE_METATYPE(QList<DuplicateFinder::Entry>)

namespace {

constexpr qint64 noon = 1772337600000; // 2026-03-01 12:00 in Shanghai
// Entry times count milliseconds, so 120 * second is 120000.
constexpr qint64 second = 1000;

Entry expense(qint64 account, double amount, qint64 timeMs, QString orderId = {})
{
    return {account, QStringLiteral("expense"), amount, timeMs, std::move(orderId)};
}

} // namespace

class TestDuplicateFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsDuplicates_data()
    {
        QTest::addColumn<QList<Entry>>("ledger");
        QTest::addColumn<QList<Entry>>("rows");
        QTest::addColumn<QList<bool>>("duplicates");

        const QList<Entry> coffee{expense(1, 12.5, noon)};
        // Account, amount and day all differ here, so only the shared A1 can make the match.
        QTest::newRow("order number imported before, whatever else differs")
            << QList<Entry>{expense(1, 12.5, noon, QStringLiteral("A1"))}
            << QList<Entry>{expense(2, 99, noon + 86400 * second, QStringLiteral("A1"))} << QList<bool>{true};
        // Exactly 120 s still matches, and the next case shows that 121 s does not: the limit
        // itself is included.
        QTest::newRow("same account, type and amount within two minutes, either side")
            << coffee << QList<Entry>{expense(1, 12.50, noon - 120 * second)} << QList<bool>{true};
        QTest::newRow("just beyond two minutes")
            << coffee << QList<Entry>{expense(1, 12.5, noon + 121 * second)} << QList<bool>{false};
        QTest::newRow("another account") << coffee << QList<Entry>{expense(2, 12.5, noon)} << QList<bool>{false};
        QTest::newRow("another type") << coffee << QList<Entry>{{1, QStringLiteral("income"), 12.5, noon, {}}}
                                      << QList<bool>{false};
        QTest::newRow("a cent more") << coffee << QList<Entry>{expense(1, 12.51, noon)} << QList<bool>{false};
        // The first row takes the only transaction, so the second finds none left although it is
        // just 60 s away.
        QTest::newRow("two equal rows, one transaction: one duplicate")
            << coffee << QList<Entry>{expense(1, 12.5, noon + 30 * second), expense(1, 12.5, noon + 60 * second)}
            << QList<bool>{true, false};
        // The rows come in the opposite order to the ledger. Each lies 10 s from one transaction
        // and 90 s from the other, so both are within reach of both rows.
        QTest::newRow("two transactions, two rows: both duplicates, each by its nearest")
            << QList<Entry>{expense(1, 12.5, noon), expense(1, 12.5, noon + 100 * second)}
            << QList<Entry>{expense(1, 12.5, noon + 90 * second), expense(1, 12.5, noon + 10 * second)}
            << QList<bool>{true, true};
        // The first row agrees in type, amount and time but has no account, so it must leave the
        // transaction alone. The second then matches through B7 although its amount is 1, not
        // 12.5.
        QTest::newRow("a row without account matches by order number only")
            << QList<Entry>{expense(1, 12.5, noon, QStringLiteral("B7"))}
            << QList<Entry>{{std::nullopt, QStringLiteral("expense"), 12.5, noon, {}},
                            {std::nullopt, QStringLiteral("expense"), 1, noon, QStringLiteral("B7")}}
            << QList<bool>{false, true};
        QTest::newRow("an empty order number matches nothing")
            << QList<Entry>{expense(1, 3, noon)} << QList<Entry>{expense(2, 4, noon + 3600 * second)}
            << QList<bool>{false};
    }

    void findsDuplicates()
    {
        QFETCH(QList<Entry>, ledger);
        QFETCH(QList<Entry>, rows);
        QFETCH(QList<bool>, duplicates);

        // A new finder for each row would offer the same transaction again and flag both rows of
        // the case with two equal rows.
        DuplicateFinder finder(ledger);
        QList<bool> found;
        for (const Entry &row : rows)
            found.append(finder.takeDuplicate(row));
        QCOMPARE(found, duplicates);
    }
};

QTEST_GUILESS_MAIN(TestDuplicateFinder)
#include "tst_duplicate_finder.moc"
