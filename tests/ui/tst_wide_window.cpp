#include "qml_harness.h"

#include "core/router/app_router.h"
#include "core/view/content_layout.h"

#include <QTest>

// The tab screens in windows from a phone's width to a full-HD screen, over the demo ledger:
// the content keeps a readable width, centred, and the account cards, the budget cards and the
// statistics legend take two columns where the window has room for them.
class TestWideWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    void startAt(QSize size)
    {
        h = std::make_unique<QmlHarness>();
        h->windowSize = size;
        QVERIFY(h->startWithDemoLedger());
    }

    QRectF sceneRect(const QString &objectName) const
    {
        QQuickItem *item = h->waitFor(objectName);
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }

    // Whether the second card stands beside the first (in the same row, as tall) or below it
    // (in the same column, as wide), once the cards have settled where they belong.
    static bool arranged(const QRectF &first, const QRectF &second, bool twoColumns)
    {
        if (first.isEmpty() || second.isEmpty())
            return false;
        if (twoColumns)
            return second.top() == first.top() && second.height() == first.height() && second.left() > first.right();
        return second.left() == first.left() && second.width() == first.width() && second.top() > first.bottom();
    }

    void checkCentred(const QRectF &rect) const { QVERIFY(qAbs(rect.center().x() - h->window()->width() / 2.0) <= 1); }

private Q_SLOTS:
    void cleanup() { h.reset(); }

    void cardsAndLegendTakeTwoColumnsWhereThereIsRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("phone-sized 440x880") << QSize(440, 880) << false;
        QTest::newRow("just too narrow 700x880") << QSize(700, 880) << false;
        QTest::newRow("just wide enough 760x880") << QSize(760, 880) << true;
        QTest::newRow("laptop 1280x800") << QSize(1280, 800) << true;
        QTest::newRow("full HD 1920x1080") << QSize(1920, 1080) << true;
    }
    void cardsAndLegendTakeTwoColumnsWhereThereIsRoom()
    {
        QFETCH(QSize, size);
        QFETCH(bool, twoColumns);
        startAt(size);

        // The asset tab's account cards.
        QTRY_VERIFY_WITH_TIMEOUT(h->findAllStartingWith(QStringLiteral("accountCard_")).size() >= 2, 10000);
        const QList<QQuickItem *> accounts = h->findAllStartingWith(QStringLiteral("accountCard_"));
        QTRY_VERIFY2(arranged(QmlHarness::sceneRectOf(accounts[0]), QmlHarness::sceneRectOf(accounts[1]), twoColumns),
                     "account cards");

        // The budget tab's cards: those side by side as tall as each other.
        h->root().router()->go(QStringLiteral("/budgets"));
        QVERIFY(h->waitFor(QStringLiteral("budgetCard_1")));
        QTRY_VERIFY2(
            arranged(sceneRect(QStringLiteral("budgetCard_0")), sceneRect(QStringLiteral("budgetCard_1")), twoColumns),
            "budget cards");

        // The statistics legend beside the ring chart, at its top, or below it.
        h->root().router()->go(QStringLiteral("/statistics"));
        QVERIFY(h->waitFor(QStringLiteral("ringChart")));
        const auto legendPlaced = [&] {
            const QRectF ring = sceneRect(QStringLiteral("ringChart"));
            const QRectF legend = sceneRect(QStringLiteral("legend"));
            if (ring.isEmpty() || legend.isEmpty())
                return false;
            return twoColumns ? legend.top() == ring.top() && legend.left() > ring.right()
                              : legend.left() == ring.left() && legend.top() > ring.bottom();
        };
        QTRY_VERIFY2(legendPlaced(), "legend");
    }

    // The statistics tab's inner tab bar, month selector and legend line up as one column of
    // content, centred, at every size: the selector and legend 16 in from the tab bar's ends.
    void statisticsTabKeepsOneWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("440x880") << QSize(440, 880);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void statisticsTabKeepsOneWidth()
    {
        QFETCH(QSize, size);
        startAt(size);
        h->root().router()->go(QStringLiteral("/statistics"));
        QVERIFY(h->waitFor(QStringLiteral("ringChart")));

        const auto tabBar = [&] { return sceneRect(QStringLiteral("statisticsTabBar")); };
        const auto selector = [&] { return sceneRect(QStringLiteral("monthSelector")); };
        const auto legend = [&] { return sceneRect(QStringLiteral("legend")); };
        QTRY_COMPARE(legend().right(), selector().right());
        QCOMPARE(selector().left() - tabBar().left(), 16.0);
        QCOMPARE(tabBar().right() - selector().right(), 16.0);
        QVERIFY(tabBar().width() <= ContentLayout::twoColumnWidth());
        checkCentred(tabBar());
        checkCentred(selector());
    }
};

QTEST_MAIN(TestWideWindow)
#include "tst_wide_window.moc"
