/*
 * Checks that RowListModel::setRows turns a change of rows into the smallest set of model signals.
 * A small concrete model, Rows, exposes the template to the test; each data row gives the keys
 * before and after and the insertion or removal expected between them. The test fills the model,
 * starts listening, replaces the rows, then compares keys, signals and texts.
 */
#include "core/view/row_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Row
{
    qint64 key;
    QString text;
};

// Minimal concrete model over Row. The using-declarations make the inherited constructors and
// setRows callable from the test, whatever access setRows has in the base.
class Rows : public RowListModel<Row>
{
public:
    using RowListModel::RowListModel;
    using RowListModel::setRows;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The validity check must come before rows().at(), because an invalid index has row -1 and
        // at() asserts on that.
        return role == Qt::DisplayRole && index.isValid() ? rows().at(index.row()).text : QVariant();
    }

    QList<qint64> keys() const
    {
        QList<qint64> keys;
        for (const Row &row : rows())
            keys.append(row.key);
        return keys;
    }
};

// Gives every row the same text, so a second call with the same keys and another text yields rows
// that differ in text alone.
QList<Row> rowsOf(const QList<qint64> &keys, const QString &text = QStringLiteral("a"))
{
    QList<Row> rows;
    for (qint64 key : keys)
        rows.append({key, text});
    return rows;
}

} // namespace

class TestRowListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // New rows replace the old ones with at most one insertion or removal, at the place where
    // the keys differ, so that a list view keeps the rows around it.
    void replacesOnlyWhatDiffers_data()
    {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("inserted"); // first row, or -1
        QTest::addColumn<int>("removed");
        QTest::newRow("same keys") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3} << -1 << -1;
        QTest::newRow("one on top") << QList<qint64>{1, 2} << QList<qint64>{0, 1, 2} << 0 << -1;
        QTest::newRow("one in the middle gone") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 3} << -1 << 1;
        QTest::newRow("last gone") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2} << -1 << 2;
        // The row count stays at three, so the row is overwritten in place and neither signal is
        // due.
        QTest::newRow("one replaced") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 9, 3} << -1 << -1;
        // Key 1 at the start and key 4 at the end are shared, so two old rows face three new ones.
        // Two are overwritten at rows 1 and 2, and the one left over is inserted at 1 + 2 = 3.
        QTest::newRow("two replaced by three") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 7, 8, 9, 4} << 3 << -1;
        QTest::newRow("from empty") << QList<qint64>{} << QList<qint64>{1, 2} << 0 << -1;
        QTest::newRow("to empty") << QList<qint64>{1, 2} << QList<qint64>{} << -1 << 0;
        // The shared start already takes both old rows, so they must not be counted again as a
        // shared end; the third row goes in at 2.
        QTest::newRow("repeated keys") << QList<qint64>{1, 1} << QList<qint64>{1, 1, 1} << 2 << -1;
    }
    void replacesOnlyWhatDiffers()
    {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        Rows model;
        // Attached before the first setRows so that it checks the model's consistency during both
        // changes and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));
        // The spies are created after the first fill, so they count signals from the second
        // setRows alone.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(rowsOf(after, QStringLiteral("b")));

        QCOMPARE(model.keys(), after);
        QCOMPARE(inserts.size(), inserted < 0 ? 0 : 1);
        QCOMPARE(removals.size(), removed < 0 ? 0 : 1);
        // Argument 1 of rowsInserted and rowsRemoved is the first row affected. The size checks
        // above leave the test on a mismatch, so first() is not called on an empty spy.
        if (inserted >= 0)
            QCOMPARE(inserts.first().at(1).toInt(), inserted);
        if (removed >= 0)
            QCOMPARE(removals.first().at(1).toInt(), removed);
        // Every row that is left shows its new texts.
        QCOMPARE(changes.size(), after.isEmpty() ? 0 : 1);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_row_list_model.moc"
