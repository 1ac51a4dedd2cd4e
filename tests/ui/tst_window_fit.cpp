/*
 * Starts the app on the demo ledger at several window sizes and measures, in scene coordinates,
 * where its items end up. One data-driven test pushes form screens over the root route and checks
 * that a key item lies inside the window and that the content is centred. The other goes through
 * the scrolling screens, moves each to its end and compares the lowest row with the tab bar and
 * the floating button. Both depend on startAt having built the harness for the current data row,
 * and both measure only after waiting for items to stop moving.
 */
#include "qml_harness.h"

#include "app/app_container.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QQmlProperty>
#include <QTest>

// Every screen in windows from a phone's width to a full-HD screen, over the demo ledger: a
// screen's content is whole inside the window and centred, and a list scrolled to its end
// leaves its last row clear of the floating button and the floating tab bar.
class TestWindowFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    void startAt(QSize size)
    {
        h = std::make_unique<QmlHarness>();
        h->windowSize = size;
        QVERIFY(h->startWithDemoLedger());
    }

    // The route with "{expense}" replaced by the id of an expense of the demo ledger.
    QString located(QString route) const
    {
        // Routes without the placeholder return at once, so only the cashback screen waits for the
        // transactions to load.
        if (!route.contains(QLatin1String("{expense}")))
            return route;
        TransactionsProvider *transactions = h->root().container()->transactionsProvider();
        if (!h->waitUntil([&] { return transactions->hasValue() && !transactions->value().isEmpty(); }))
            return route;
        // Takes the first expense that has an id; the id is tested before it is dereferenced. If
        // loading times out or nothing matches, the route goes back with its placeholder still in
        // it.
        for (const TransactionModel &transaction : transactions->value()) {
            if (transaction.type() == TransactionTypes::expense && transaction.id())
                return route.replace(QLatin1String("{expense}"), QString::number(*transaction.id()));
        }
        return route;
    }

    // The item's rectangle once it has stopped moving; empty when it is not shown.
    QRectF settledRect(const QString &objectName) { return h->settledRect(objectName, 10000).value_or(QRectF()); }

    // Works through property names, so the same code serves any item with Flickable's properties,
    // whether a plain scroll area or a list.
    static void scrollToEnd(QQuickItem *flickable)
    {
        const auto number = [&](const char *name) {
            return QQmlProperty::read(flickable, QString::fromLatin1(name)).toReal();
        };
        // The resting position at the top is originY - topMargin; the overflow is added to it.
        // With originY 0, margins of 10 and 90, contentHeight 1000 and height 600, the overflow is
        // 500 and the end is 490, so the view's lower edge falls at 1090, just past the bottom
        // margin. Content that fits gives a negative overflow, which qMax turns into 0, and the
        // list stays at its top.
        const qreal end = number("originY") - number("topMargin") +
            qMax<qreal>(0,
                        number("contentHeight") + number("topMargin") + number("bottomMargin") - flickable->height());
        // Setting contentY directly does not clamp it to the bounds, so the value must already be
        // the exact end.
        QQmlProperty::write(flickable, QStringLiteral("contentY"), end);
    }

private Q_SLOTS:
    // Qt Test calls this after each data row, also after a failed one, so the old harness is gone
    // before startAt builds the next.
    void cleanup() { h.reset(); }

    void screensAreWholeAndCentred_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(440, 880), QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    void screensAreWholeAndCentred()
    {
        QFETCH(QSize, size);
        startAt(size);
        // Each screen, with an item that must be wholly in the window and one whose middle is
        // the window's middle.
        const QList<std::tuple<QString, QString, QString>> screens{
            {QStringLiteral("/add_budget"), QStringLiteral("saveBudgetButton"), QStringLiteral("saveBudgetButton")},
            {QStringLiteral("/add_cashback?expenseId={expense}"), QStringLiteral("saveCashbackButton"),
             QStringLiteral("saveCashbackButton")},
            {QStringLiteral("/add_account"), QStringLiteral("saveAccountButton"), QStringLiteral("saveAccountButton")},
            {QStringLiteral("/add_investment"), QStringLiteral("saveInvestmentButton"),
             QStringLiteral("saveInvestmentButton")},
            {QStringLiteral("/add_transaction"), QStringLiteral("saveButton"), QStringLiteral("entryColumn")},
            {QStringLiteral("/import"), QStringLiteral("chooseFileButton"), QStringLiteral("chooseView")},
        };
        // Has the same origin as the scene rectangles, so the two compare directly. An item may
        // touch the window's edge and still count as contained.
        const QRectF window(QPointF(0, 0), QSizeF(size));
        for (const auto &[route, inside, centred] : screens) {
            h->root().router()->push(located(route));
            const QRectF item = settledRect(inside);
            // Checked before the position, so that a missing item is reported as such and not as
            // lying outside.
            QVERIFY2(!item.isEmpty(),
                     qPrintable(route + QStringLiteral(": ") + inside + QStringLiteral(" is not shown")));
            QVERIFY2(window.contains(item),
                     qPrintable(route + QStringLiteral(": ") + inside +
                                QStringLiteral(" lies outside the window, at %1,%2 %3x%4")
                                    .arg(item.x())
                                    .arg(item.y())
                                    .arg(item.width())
                                    .arg(item.height())));
            // One pixel of tolerance absorbs rounding: at 440 wide the middle may lie from 219 to
            // 221. An item that is not shown yields an empty rectangle with its middle at 0, which
            // fails here at all these widths.
            const QRectF content = settledRect(centred);
            QVERIFY2(
                qAbs(content.center().x() - size.width() / 2.0) <= 1,
                qPrintable(QStringLiteral("%1: %2 is centred at %3").arg(route, centred).arg(content.center().x())));
            h->root().router()->pop();
            // The next screen is pushed only once the root route is back, so the screens do not
            // pile up on each other.
            QVERIFY(h->waitUntil([&] { return h->location() == QLatin1String("/"); }));
        }
    }

    void lastRowClearsFloatingControls_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(440, 880), QSize(440, 600), QSize(1280, 800), QSize(1920, 1080)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    void lastRowClearsFloatingControls()
    {
        QFETCH(QSize, size);
        startAt(size);
        // Each list, the objectName prefix of its rows, and its floating button if it has one.
        const QList<std::tuple<QString, QString, QString, QString>> lists{
            {QStringLiteral("/"), QStringLiteral("assetScroll"), QStringLiteral("accountCard_"),
             QStringLiteral("addButton")},
            {QStringLiteral("/?tab=1"), QStringLiteral("assetScroll"), QStringLiteral("investmentCard_"),
             QStringLiteral("addButton")},
            {QStringLiteral("/transactions"), QStringLiteral("transactionList"), QStringLiteral("card_"),
             QStringLiteral("newTransactionButton")},
            {QStringLiteral("/budgets"), QStringLiteral("budgetList"), QStringLiteral("budgetCard_"),
             QStringLiteral("setBudgetButton")},
            {QStringLiteral("/cashbacks"), QStringLiteral("cashbackList"), QStringLiteral("cashbackRow_"), QString()},
            {QStringLiteral("/statistics"), QStringLiteral("legend"), QStringLiteral("legendRow_"), QString()},
            {QStringLiteral("/statistics?tab=1"), QStringLiteral("trendScroll"), QStringLiteral("barChart"), QString()},
        };
        for (const auto &[route, scroller, rowPrefix, button] : lists) {
            const QString where = route + QStringLiteral(" at %1x%2: ").arg(size.width()).arg(size.height());
            h->root().router()->go(route);
            QQuickItem *list = h->waitFor(scroller, 10000);
            QVERIFY2(list, qPrintable(where + scroller + QStringLiteral(" is not shown")));
            // Without a row, the rectangle measured below would stay null, and a null rectangle
            // would pass the checks that follow.
            QVERIFY2(h->waitUntil([&] { return !h->findAllStartingWith(rowPrefix).isEmpty(); }),
                     qPrintable(where + QStringLiteral("no rows")));
            // Let the cards' entry animations and the layout settle before measuring.
            QTest::qWait(1200);
            scrollToEnd(list);
            // A list may create its end rows only when they come into view, so they get time to
            // appear and take their places.
            QTest::qWait(200);

            QRectF last;
            // The rows are looked up again after scrolling, and the lowest is found by its bottom
            // edge, not by its place in the result. The isNull test takes the first row
            // unconditionally, since rows scrolled above the window have negative bottoms that
            // would lose against the null rectangle's 0.
            for (QQuickItem *row : h->findAllStartingWith(rowPrefix)) {
                if (last.isNull() || QmlHarness::sceneRectOf(row).bottom() > last.bottom())
                    last = QmlHarness::sceneRectOf(row);
            }
            QVERIFY2(last.bottom() <= size.height(),
                     qPrintable(where + QStringLiteral("the last row cannot be scrolled into the window")));
            // Rectangles that only share an edge do not intersect, so a row may end exactly where
            // the bar begins. A row wholly to one side of the bar passes as well, whatever its
            // height.
            const QRectF tabBar = settledRect(QStringLiteral("mainTabBar"));
            QVERIFY2(!last.intersects(tabBar),
                     qPrintable(where +
                                QStringLiteral("the last row ends at %1, under the tab bar from %2")
                                    .arg(last.bottom())
                                    .arg(tabBar.top())));
            if (!button.isEmpty()) {
                const QRectF floating = settledRect(button);
                QVERIFY2(!last.intersects(floating),
                         qPrintable(where +
                                    QStringLiteral("the last row ends at %1, under the button from %2")
                                        .arg(last.bottom())
                                        .arg(floating.top())));
            }
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
