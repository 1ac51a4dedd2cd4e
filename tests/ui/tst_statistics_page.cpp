/*
 * Drives the statistics tab by object names and compares what it shows with figures computed from
 * the same ledger by the app's own aggregation functions. Before each test, init builds a new
 * window, signs up, seeds the demo data and opens the tab; cleanup destroys the harness. The tests
 * then change the month by button, picker or address, or save an expense, and check the label,
 * legend and charts. The interface follows a change asynchronously, so comparisons made right
 * after one are retried, and a plain comparison belongs behind a wait for the same update.
 */
#include "qml_harness.h"

#include "app/app_container.h"
#include "app/demo_data.h"
#include "await_result.h"
#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "core/view/axis_chart_model.h"
#include "core/view/ring_chart_model.h"
#include "features/statistics/models/expense_aggregation.h"
#include "features/statistics/view/category_sections.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QQmlProperty>
#include <QTest>

// The statistics tab in the real window over the demo ledger on the embedded backend.
class TestStatisticsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    AppContainer *container() { return h->root().container(); }

    // The list belongs to the provider and changes when a saved transaction arrives, so the tests
    // call this again after a change instead of holding on to the reference.
    const QList<TransactionModel> &ledger() { return container()->transactionsProvider()->value(); }

    // What the legend shows: "name ¥ amount" per row, read from its model.
    QStringList legend()
    {
        // A legend that does not appear, or whose model has another type, gives an empty list. A
        // retried comparison with a filled month then simply keeps trying.
        QQuickItem *list = h->waitFor(QStringLiteral("legend"));
        auto *sections = list
            ? qobject_cast<RingChartModel *>(QQmlProperty::read(list, QStringLiteral("model")).value<QObject *>())
            : nullptr;
        QStringList rows;
        if (sections) {
            for (const RingChartModel::Section &section : sections->sections())
                rows.append(section.name + u' ' + section.valueText);
        }
        return rows;
    }

    // The same, computed from the ledger for the month of `day`.
    QStringList expectedLegend(QDate day)
    {
        // Each string has the same shape as in legend(), and the rows keep the order of
        // categoryExpenses, so comparing the two lists checks names, amounts and order at once.
        QStringList rows;
        for (const CategoryExpenseModel &category : categoryExpenses(ledger(), day.year(), day.month()))
            rows.append(category.category() + u' ' + moneyText(category.amount(), MoneyPrefix::YenAndBlank));
        return rows;
    }

    // The month is padded to two digits, as in the label: 5 March 2024 gives 2024年03月.
    static QString monthText(QDate day)
    {
        return QStringLiteral("%1年%2月").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
    }

    // An item that does not appear counts as not enabled.
    bool enabled(const QString &objectName)
    {
        QQuickItem *item = h->waitFor(objectName);
        return item && item->isEnabled();
    }

private Q_SLOTS:
    // The order matters: the demo data needs the signed-up account, and it is stored before the
    // tab opens. Waiting for the ring means a test starts on a chart that is already there.
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("lin@example.com"), QStringLiteral("secret-123")));
        QVERIFY(!awaitFailure(seedDemoData(container(), h->root().client())));
        h->root().router()->go(QStringLiteral("/statistics"));
        QVERIFY(h->waitFor(QStringLiteral("ringChart")));
    }
    void cleanup() { h.reset(); }

    // The current month's categories, largest first, with the ledger's sums; the ring labels
    // their shares.
    void showsTheMonthOfTheLedger()
    {
        const QDate today = QDate::currentDate();
        QCOMPARE(h->text(QStringLiteral("monthLabel")), monthText(today));
        // The current month is the last one that can be selected, so there is no way forward from
        // it.
        QVERIFY(!enabled(QStringLiteral("nextMonthButton")));
        const QStringList expected = expectedLegend(today);
        // With at least three categories the comparison also says something about their order.
        QVERIFY(expected.size() >= 3);
        QTRY_COMPARE(legend(), expected);

        const QList<CategoryExpenseModel> categories = categoryExpenses(ledger(), today.year(), today.month());
        const QString largest = categories.first().category();
        QCOMPARE(h->text(QStringLiteral("legendAmount_") + largest),
                 moneyText(categories.first().amount(), MoneyPrefix::YenAndBlank));
        // Label 0 belongs to the first section, which is the largest category.
        QCOMPARE(h->text(QStringLiteral("ringLabel_0")), categorySections(categories).first().label);
    }

    void monthButtonsChangeTheChart()
    {
        // addMonths keeps to valid dates: from 31 March it gives the last day of February, still
        // the month before.
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        QVERIFY(h->click(QStringLiteral("previousMonthButton")));
        QTRY_COMPARE(h->text(QStringLiteral("monthLabel")), monthText(lastMonth));
        QVERIFY(enabled(QStringLiteral("nextMonthButton")));
        QTRY_COMPARE(legend(), expectedLegend(lastMonth));
        // The two months must have different legends, otherwise the comparison above would also
        // pass on a chart that had not changed.
        QVERIFY(legend() != expectedLegend(QDate::currentDate()));

        QVERIFY(h->click(QStringLiteral("nextMonthButton")));
        QTRY_COMPARE(h->text(QStringLiteral("monthLabel")), monthText(QDate::currentDate()));
        QTRY_COMPARE(legend(), expectedLegend(QDate::currentDate()));
        QVERIFY(!enabled(QStringLiteral("nextMonthButton")));
    }

    // An expense recorded elsewhere arrives through the change stream and moves its
    // category's amount and share while the tab stays open.
    void newExpenseChangesItsShare()
    {
        const QDate today = QDate::currentDate();
        const QList<CategoryExpenseModel> before = categoryExpenses(ledger(), today.year(), today.month());
        // The reference points into the local list, not into the provider's, so it stays valid
        // when the ledger changes below.
        const CategoryExpenseModel &smallest = before.last();
        // The amount has to lift the smallest category above all others, because the checks below
        // expect it in first place.
        const double added = 5000;

        const TransactionModel expense({.fromAccount = ledger().first().fromAccount(),
                                        .amount = added,
                                        .type = TransactionTypes::expense,
                                        .category = smallest.category(),
                                        .time = RecordTime(QDateTime::currentDateTime())});
        // The repository answers with either the stored transaction or a failure; holding a
        // TransactionModel means it was saved.
        QVERIFY(std::holds_alternative<TransactionModel>(
            awaitResult(container()->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, expense))));

        // Now the largest: first in the legend and the ring, with its new share.
        QTRY_COMPARE(h->text(QStringLiteral("legendAmount_") + smallest.category()),
                     moneyText(smallest.amount() + added, MoneyPrefix::YenAndBlank));
        // The new amount has been waited for above, so the whole legend can be compared without a
        // retry.
        QCOMPARE(legend(), expectedLegend(today));
        const QList<CategoryExpenseModel> after = categoryExpenses(ledger(), today.year(), today.month());
        QCOMPARE(after.first().category(), smallest.category());
        QTRY_COMPARE(h->text(QStringLiteral("ringLabel_0")), categorySections(after).first().label);
        QCOMPARE(h->location(), QStringLiteral("/statistics"));
    }

    // The picker opens on the selected month; a day picked there selects its month.
    void monthPickedInThePicker()
    {
        // The picker starts at the current month here, so two steps back reach the month computed
        // with addMonths(-2).
        QVERIFY(h->click(QStringLiteral("monthButton")));
        QVERIFY(h->waitFor(QStringLiteral("datePickerConfirm")));
        QVERIFY(h->click(QStringLiteral("datePickerPrevious")));
        QVERIFY(h->click(QStringLiteral("datePickerPrevious")));
        const QDate picked = QDate::currentDate().addMonths(-2);
        // The tenth exists in every month, so the day is valid whatever today's date is.
        const QDate day(picked.year(), picked.month(), 10);
        QVERIFY(h->click(QStringLiteral("datePickerDay_") + day.toString(Qt::ISODate)));
        QVERIFY(h->click(QStringLiteral("datePickerConfirm")));
        QTRY_COMPARE(h->text(QStringLiteral("monthLabel")), monthText(day));
        QTRY_COMPARE(legend(), expectedLegend(day));
    }

    // A month without expenses shows its text under a selector that still works.
    void emptyMonthKeepsTheSelector()
    {
        // Going back from January 2020 also crosses a year: the label has to read December 2019.
        h->root().router()->go(QStringLiteral("/statistics?month=2020-01"));
        QVERIFY(h->waitFor(QStringLiteral("categoryEmpty")));
        QVERIFY(!h->find(QStringLiteral("ringChart")));
        QVERIFY(h->click(QStringLiteral("previousMonthButton")));
        QTRY_COMPARE(h->text(QStringLiteral("monthLabel")), QStringLiteral("2019年12月"));
        QVERIFY(h->find(QStringLiteral("categoryEmpty")));
    }

    // Every month with expenses, oldest first, in both charts.
    void trendTabShowsEveryMonth()
    {
        QVERIFY(h->click(QStringLiteral("trendTab")));
        QQuickItem *line = h->waitFor(QStringLiteral("lineChart"));
        QVERIFY(line);
        auto *lineModel =
            qobject_cast<AxisChartModel *>(QQmlProperty::read(line, QStringLiteral("model")).value<QObject *>());
        QVERIFY(lineModel);
        const QList<MonthlyTrendModel> months = monthlyTrend(ledger());
        // This check comes before last() is called below, which must not happen on an empty list.
        QVERIFY(months.size() >= 14);
        // The size of a QList is wider than int, and QCOMPARE wants both sides to have the same
        // type.
        QCOMPARE(lineModel->count(), int(months.size()));
        QCOMPARE(lineModel->data().values.last(), months.last().amount());
        QVERIFY(h->waitFor(QStringLiteral("barChart")));
    }
};

// QTEST_MAIN supplies main and runs the private slots, with init and cleanup around each test. The
// moc file is included after it because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_MAIN(TestStatisticsPage)
#include "tst_statistics_page.moc"
