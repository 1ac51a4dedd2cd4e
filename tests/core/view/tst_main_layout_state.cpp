/*
 * Pins down how MainLayoutState turns a navigation path into a tab index and in which order it
 * lists its tabs. One data-driven test feeds paths to the static tabIndexForPath, the other reads
 * the labels out of the maps returned by tabs(). The expected indexes follow the order of the
 * expected labels, so a tab that moves needs both tests changed.
 */
#include "core/view/main_layout_state.h"

#include <QTest>

class TestMainLayoutState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabFromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");

        QTest::newRow("home") << "/" << 0;
        QTest::newRow("transactions") << "/transactions" << 1;
        QTest::newRow("below transactions") << "/transactions/x" << 1;
        QTest::newRow("budgets") << "/budgets" << 2;
        QTest::newRow("cashbacks") << "/cashbacks" << 3;
        QTest::newRow("statistics") << "/statistics" << 4;
        // Paths that match no tab fall back to index 0, the same as "/".
        QTest::newRow("AI report opened from the overview") << "/ai" << 0;
        QTest::newRow("empty") << "" << 0;
        // Together with "/transactions/x" above, this asks for a match on whole path segments, not
        // on any shared beginning.
        QTest::newRow("a prefix of a tab path is not that tab") << "/trans" << 0;
    }
    void tabFromPath()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QCOMPARE(MainLayoutState::tabIndexForPath(path), index);
    }

    void tabsInOrder()
    {
        MainLayoutState state;
        QStringList labels;
        for (const QVariant &tab : state.tabs())
            labels << tab.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("资产"), QStringLiteral("流水"), QStringLiteral("预算"),
                              QStringLiteral("返现"), QStringLiteral("统计")}));
    }
};

QTEST_GUILESS_MAIN(TestMainLayoutState)
#include "tst_main_layout_state.moc"
