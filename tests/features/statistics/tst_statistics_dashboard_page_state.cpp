/*
 * Checks the statistics page from its small helpers up to its whole state, without opening a
 * window. The first tests cover pure functions for colours, share labels, axis limits and month
 * labels. The later ones build a Screen, whose page state gets its providers and its clock through
 * callbacks, and then select months or deliver transactions. A delivery travels from
 * FakeTransactions through the providers to the page state, where the tests read the view state,
 * the ring sections and the chart data.
 */
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/statistics/view/category_colors.h"
#include "features/statistics/view/category_sections.h"
#include "features/statistics/view/statistics_dashboard_page_state.h"
#include "features/statistics/view/trend_chart_values.h"

#include "fake_transactions.h"

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

namespace {

using Months = QList<MonthlyTrendModel>;

// The statistics screen over a transactions collection the test drives, on 15 August 2026.
struct Screen
{
    // First member, because the providers below watch it and must be destroyed before it. The page
    // state comes last for the same reason: it uses everything above.
    FakeTransactions transactions;
    // Owns the providers while the page state gets bare pointers. Holding them through unique_ptr
    // keeps their addresses fixed as months are added. The key is the exact date, so one month is
    // shared only if it is asked for with the same day.
    std::map<QDate, std::unique_ptr<CategoryExpenseProvider>> categories;
    MonthlyTrendProvider trend{transactions.source()};
    // Fixed, so that the current month and the picker's range do not depend on the day the tests
    // run.
    QDateTime now{QDate(2026, 8, 15), QTime(10, 0)};
    StatisticsDashboardPageState state{{
        .categoryExpenses =
            [this](QDate month) {
                // Taken by reference: a month asked for the first time creates an empty slot, and
                // the assignment below fills it in the map itself. Later requests get the same
                // provider.
                auto &slot = categories[month];
                if (!slot)
                    slot = std::make_unique<CategoryExpenseProvider>(transactions.source(), month);
                return slot.get();
            },
        .monthlyTrend = &trend,
        .now = [this] { return now; },
    }};

    // Writes each section as name, amount and share in ring order, so one comparison covers all
    // three and the sorting.
    QStringList legend()
    {
        QStringList rows;
        for (const RingChartModel::Section &section : state.sections()->sections())
            rows.append(section.name + u' ' + section.valueText + u' ' + section.label);
        return rows;
    }
};

} // namespace

// The statistics screen without a window: the category colours and shares, the trend charts'
// scales and labels, the month selector, and the views that follow the transactions.
class TestStatisticsDashboardPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A category with a colour of its own has it at any position; the others take the palette
    // entry at their position, which repeats after 12. Position 11 is the last entry and 12 is the
    // first again.
    void categoryColours_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("餐饮 first") << QStringLiteral("餐饮") << 0 << QColor(0xFB8C00);
        QTest::newRow("交通 second") << QStringLiteral("交通") << 1 << QColor(0x1E88E5);
        QTest::newRow("住 anywhere") << QStringLiteral("住") << 7 << QColor(0x00897B);
        QTest::newRow("unnamed third takes palette 2") << QStringLiteral("水电费") << 2 << QColor(0x9C27B0);
        QTest::newRow("unnamed at 11") << QStringLiteral("宠物") << 11 << QColor(0x795548);
        QTest::newRow("unnamed at 12 starts the palette again") << QStringLiteral("宠物") << 12 << QColor(0xFB8C00);
        QTest::newRow("其他 first") << QStringLiteral("其他") << 0 << QColor(0x757575);
        QTest::newRow("其他 at 12") << QStringLiteral("其他") << 12 << QColor(0x757575);
        // The trailing blank makes this an unnamed category, so it gets the palette colour of
        // position 4 and not that of 餐饮.
        QTest::newRow("names compare exactly") << QStringLiteral("餐饮 ") << 4 << QColor(0x1E88E5);
    }
    void categoryColours()
    {
        QFETCH(QString, category);
        QFETCH(int, position);
        QFETCH(QColor, colour);
        QCOMPARE(categoryColor(category, position), colour);
    }

    // A ring never shows two neighbouring sections in one colour: a category without a colour
    // of its own moves on along the palette, while named ones keep theirs.
    void neighbouringSectionsDiffer_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<QColor>>("colours");

        // 医疗 at position 5 would take 0x00897B, the colour 住 has just before it, so it moves on to
        // palette entry 6, 0xFFA000.
        QTest::newRow("unnamed after 住 at the teal position")
            << QStringList{"餐饮", "购物", "娱乐", "学习", "住", "医疗"}
            << QList<QColor>{QColor(0xFB8C00), QColor(0xEC407A), QColor(0x9C27B0),
                             QColor(0x3F51B5), QColor(0x00897B), QColor(0xFFA000)};
        // Looking back is not enough: 宠物 at position 0 would match the fixed colour of the section
        // after it, and therefore takes entry 1.
        QTest::newRow("unnamed before a named one of its colour")
            << QStringList{"宠物", "餐饮"} << QList<QColor>{QColor(0xEC407A), QColor(0xFB8C00)};
        // With 13 sections the last one wraps to entry 0, which the first section has. In a ring
        // they touch, so the last moves on to entry 1.
        QTest::newRow("the last touches the first")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}
            << QList<QColor>{QColor(0xFB8C00), QColor(0xEC407A), QColor(0x9C27B0), QColor(0x3F51B5), QColor(0x1E88E5),
                             QColor(0x00897B), QColor(0xFFA000), QColor(0xFF5722), QColor(0x43A047), QColor(0x0097A7),
                             QColor(0x546E7A), QColor(0x795548), QColor(0xEC407A)};
        // The middle section keeps entry 1, since neither neighbour has that colour.
        QTest::newRow("no clash keeps every colour")
            << QStringList{"交通", "水电费", "其他"}
            << QList<QColor>{QColor(0x1E88E5), QColor(0xEC407A), QColor(0x757575)};
    }
    void neighbouringSectionsDiffer()
    {
        QFETCH(QStringList, categories);
        QFETCH(QList<QColor>, colours);
        // Checked on the bare colour list first, then on the finished sections below, which must
        // use the same colours in the same order.
        QCOMPARE(sectionColors(categories), colours);
        QList<CategoryExpenseModel> models;
        for (const QString &name : categories)
            models.append(CategoryExpenseModel(name, 10));
        const QList<RingChartModel::Section> sections = categorySections(models);
        for (qsizetype i = 0; i < sections.size(); ++i)
            QCOMPARE(sections.at(i).color, colours.at(i));
    }

    // Each share is rounded to one decimal on its own, so labels need not add up to 100: three
    // thirds give 99.9. For 1 and 7 the shares are 1/8 and 7/8, exactly 12.5% and 87.5%.
    void shareLabels_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("50, 30, 20") << QList<double>{50, 30, 20} << QStringList{"50.0%", "30.0%", "20.0%"};
        QTest::newRow("thirds") << QList<double>{1, 1, 1} << QStringList{"33.3%", "33.3%", "33.3%"};
        QTest::newRow("rounded halves") << QList<double>{1, 7} << QStringList{"12.5%", "87.5%"};
    }
    void shareLabels()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, labels);
        QList<CategoryExpenseModel> categories;
        // The repeated name shows that sections are made one per model; categories are not merged
        // at this stage.
        for (const double amount : amounts)
            categories.append(CategoryExpenseModel(QStringLiteral("宠物"), amount));
        QStringList actual;
        for (const RingChartModel::Section &section : categorySections(categories))
            actual.append(section.label);
        QCOMPARE(actual, labels);
    }

    // A total of 0 acts like a total of 1, so the label stays a number: 0 gives 0.0% and 2 gives
    // 200.0%.
    void shareOfANothingTotal()
    {
        QCOMPARE(shareLabel(0, 0), "0.0%");
        QCOMPARE(shareLabel(2, 0), "200.0%");
    }

    // The axis ends a fifth above the largest month: 300 × 1.2 = 360 and 250 × 1.2 = 300. Without
    // a month above 0 it ends at 100, so the axis never has zero height.
    void trendTop_data()
    {
        QTest::addColumn<Months>("months");
        QTest::addColumn<double>("top");

        QTest::newRow("largest 300") << Months{{QStringLiteral("2026-08"), 300}} << 360.0;
        QTest::newRow("largest of several")
            << Months{{QStringLiteral("2026-01"), 100}, {QStringLiteral("2026-03"), 250}} << 300.0;
        QTest::newRow("all 0 or below") << Months{{QStringLiteral("2026-01"), 0}, {QStringLiteral("2026-02"), -40}}
                                        << 100.0;
        QTest::newRow("no months") << Months{} << 100.0;
    }
    void trendTop()
    {
        QFETCH(Months, months);
        QFETCH(double, top);
        // The leading :: is needed because the test slot has the same name and would hide the free
        // function.
        QCOMPARE(::trendTop(months), top);
    }

    // Months sit at positions 0, 1, 2 and so on, so the last one is at the count minus one. A
    // single month gives an axis of length 0.
    void trendLineEnd_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("end");
        QTest::newRow("one month") << 1 << 0.0;
        QTest::newRow("two") << 2 << 1.0;
        QTest::newRow("five") << 5 << 4.0;
    }
    void trendLineEnd()
    {
        QFETCH(int, months);
        QFETCH(double, end);
        QCOMPARE(::trendLineEnd(months), end);
    }

    // The chart may ask for positions that are not months. A fraction is cut off, so 1.9 is still
    // position 1, and anything outside the three months gets an empty label.
    void trendMonthLabels_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("label");

        QTest::newRow("below 0") << -1.0 << QString();
        QTest::newRow("first") << 0.0 << QStringLiteral("08");
        QTest::newRow("between positions: truncated") << 1.9 << QStringLiteral("01");
        QTest::newRow("a second August") << 2.0 << QStringLiteral("08");
        QTest::newRow("past the last") << 3.0 << QString();
    }
    void trendMonthLabels()
    {
        QFETCH(double, position);
        QFETCH(QString, label);
        // Two Augusts a year apart have the same label, so the year has to come from elsewhere,
        // such as the tooltip.
        const Months months{
            {QStringLiteral("2025-08"), 10}, {QStringLiteral("2026-01"), 20}, {QStringLiteral("2026-08"), 30}};
        QCOMPARE(trendMonthLabel(months, position), label);
    }

    // Opening in August 2026, the next button stops at this month; previous and next cross
    // year ends; a month after this one, picked in the picker, leaves next enabled.
    void monthSelector()
    {
        Screen screen;
        StatisticsDashboardPageState &state = screen.state;
        QCOMPARE(state.monthText(), "2026年08月");
        QVERIFY(!state.canShowNextMonth());
        // Called although the button is disabled: the state itself refuses the step and does not
        // rely on the view.
        state.showNextMonth();
        QCOMPARE(state.monthText(), "2026年08月");

        state.showPreviousMonth();
        QCOMPARE(state.monthText(), "2026年07月");
        QVERIFY(state.canShowNextMonth());

        // Any day selects its month, which is kept as the first day: 20 January becomes 1 January.
        state.showMonthOf(QStringLiteral("2026-01-20"));
        QCOMPARE(state.selectedMonth(), QDate(2026, 1, 1));
        state.showPreviousMonth();
        QCOMPARE(state.monthText(), "2025年12月");
        state.showNextMonth();
        QCOMPARE(state.monthText(), "2026年01月");

        // The limit applies to leaving the current month, not to lying after it, so a picked March
        // 2027 can move on to April.
        state.showMonthOf(QStringLiteral("2027-03-15"));
        QCOMPARE(state.monthText(), "2027年03月");
        QVERIFY(state.canShowNextMonth());
        state.showNextMonth();
        QCOMPARE(state.monthText(), "2027年04月");
        // From 31 December the next month is January. Stepping from the first of the month avoids
        // days that the next month may lack.
        state.showMonthOf(QStringLiteral("2026-12-31"));
        state.showNextMonth();
        QCOMPARE(state.monthText(), "2027年01月");

        // Text that is no date leaves the selection as it was.
        state.showMonthOf(QStringLiteral("not a date"));
        QCOMPARE(state.monthText(), "2027年01月");
    }

    // The picker opens on the selected month, from 1 January 2020 to a year after now.
    void pickerRange()
    {
        Screen screen;
        QCOMPARE(screen.state.pickerEarliestDate(), "2020-01-01");
        // One year after the Screen's clock, to the day: 15 August 2026 becomes 15 August 2027.
        QCOMPARE(screen.state.pickerLatestDate(), "2027-08-15");
        // Moves the selection away from the current month, so the initial date below cannot simply
        // come from the clock.
        screen.state.showPreviousMonth();
        QCOMPARE(screen.state.pickerInitialDate(), "2026-07-01");
    }

    // Loading, then the chart; the month's sections follow new transactions; a month without
    // expenses is empty; an error shows "错误: ".
    void categoryViewsFollowTheTransactions()
    {
        Screen screen;
        StatisticsDashboardPageState &state = screen.state;
        QCOMPARE(state.categoryView(), ContentView::State::Loading);

        const Entries ledger{
            {QStringLiteral("expense"), QStringLiteral("2026-08-12T12:00:00"), QStringLiteral("餐饮"), 60},
            {QStringLiteral("expense"), QStringLiteral("2026-08-10T12:00:00"), QStringLiteral("交通"), 40},
            {QStringLiteral("expense"), QStringLiteral("2026-06-01T12:00:00"), QStringLiteral("购物"), 99},
        };
        screen.transactions.deliver(ledger);
        QCOMPARE(state.categoryView(), ContentView::State::Content);
        // The June expense is not part of August, so the shares are 60 and 40 of 100.
        QCOMPARE(screen.legend(),
                 (QStringList{QStringLiteral("餐饮 ¥ 60.00 60.0%"), QStringLiteral("交通 ¥ 40.00 40.0%")}));
        QCOMPARE(state.sections()->sections().at(0).color, QColor(0xFB8C00));

        // Created after the first delivery, so it counts only what the second one causes: one
        // signal, not one per changed section.
        QSignalSpy changed(&state, &StatisticsDashboardPageState::categoriesChanged);
        Entries more = ledger;
        // Put in front because the collection holds the newest first. 交通 rises to 40 + 60 = 100 of
        // 160, or 62.5%, and overtakes 餐饮 with 37.5%.
        more.prepend({QStringLiteral("expense"), QStringLiteral("2026-08-14T12:00:00"), QStringLiteral("交通"), 60});
        screen.transactions.deliver(more);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(screen.legend(),
                 (QStringList{QStringLiteral("交通 ¥ 100.00 62.5%"), QStringLiteral("餐饮 ¥ 60.00 37.5%")}));

        // July has no expenses and the next step back, June, has one. Neither needs a new
        // delivery, as their providers read the list that is already there.
        state.showPreviousMonth();
        QCOMPARE(state.categoryView(), ContentView::State::Empty);
        state.showPreviousMonth();
        QCOMPARE(screen.legend(), (QStringList{QStringLiteral("购物 ¥ 99.00 100.0%")}));

        // The error replaces the June chart even though its data had been loaded before.
        screen.transactions.fail(QStringLiteral("网络不可用"));
        QCOMPARE(state.categoryView(), ContentView::State::Error);
        QCOMPARE(state.categoryErrorText(), QStringLiteral("错误: 网络不可用"));
    }

    // A touched section stays touched when the month changes; a touch is set once.
    void touchedSectionOutlivesTheMonth()
    {
        Screen screen;
        QSignalSpy touched(&screen.state, &StatisticsDashboardPageState::touchedIndexChanged);
        // No transactions have been delivered, so the index is accepted without a section to match
        // it. The repeated call must not signal again.
        screen.state.setTouchedIndex(1);
        screen.state.setTouchedIndex(1);
        QCOMPARE(touched.size(), 1);
        screen.state.showPreviousMonth();
        QCOMPARE(screen.state.touchedIndex(), 1);
    }

    // The trend charts: months oldest first, the value axis up to 1.2 × the largest, the line's
    // axis to the last month, the labels the month numbers.
    void trendChartsFollowTheMonths()
    {
        Screen screen;
        StatisticsDashboardPageState &state = screen.state;
        QCOMPARE(state.trendView(), ContentView::State::Loading);
        // An empty delivery is an answer, so the view leaves loading and shows its empty state.
        screen.transactions.deliver(Entries{});
        QCOMPARE(state.trendView(), ContentView::State::Empty);

        // February holds income only, so the charts get two months: values 100 and 250, a top of
        // 250 × 1.2 = 300, and a line that ends at position 1.
        screen.transactions.deliver(Entries{
            {QStringLiteral("expense"), QStringLiteral("2026-03-02T12:00:00"), QStringLiteral("餐饮"), 250},
            {QStringLiteral("income"), QStringLiteral("2026-02-02T12:00:00"), QStringLiteral("工资"), 9000},
            {QStringLiteral("expense"), QStringLiteral("2026-01-02T12:00:00"), QStringLiteral("餐饮"), 100},
        });
        QCOMPARE(state.trendView(), ContentView::State::Content);
        const AxisChartModel::Data &line = state.lineChart()->data();
        QCOMPARE(line.values, (QList<double>{100, 250}));
        QCOMPARE(line.maxValue, 300.0);
        QCOMPARE(line.positionEnd, 1.0);
        QCOMPARE(line.positionLabel(0), QStringLiteral("01"));
        // Position 1 is March, because positions count the months shown and not calendar months.
        QCOMPARE(line.positionLabel(1), QStringLiteral("03"));
        // The tooltip spells out the year that the axis label leaves out.
        QCOMPARE(line.tooltips.at(1), QStringLiteral("2026年03月\n¥ 250.00"));
        const AxisChartModel::Data &bars = state.barChart()->data();
        // Both charts are fed from the same months and must agree on values and top.
        QCOMPARE(bars.values, line.values);
        QCOMPARE(bars.minValue, 0.0);
        QCOMPARE(bars.maxValue, 300.0);
    }
};

// QTEST_MAIN starts a GUI application when Qt Gui is linked, unlike the guiless main of the other
// two tests. The page state deals in colours and chart models.
QTEST_MAIN(TestStatisticsDashboardPageState)
#include "tst_statistics_dashboard_page_state.moc"
