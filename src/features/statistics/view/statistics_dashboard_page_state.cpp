/*
 * Keeps the statistics screen's selection and turns the states it observes into chart models.
 * Choosing a month swaps the observed category state and refills the ring; the trend covers all
 * months and is refilled only when its own state changes. The view states judge emptiness by the
 * filled models, so the models are set before the signals that make QML read them again.
 */
#include "features/statistics/view/statistics_dashboard_page_state.h"

#include "core/time/date_text.h"
#include "core/view/screen_services.h"
#include "features/statistics/controller/category_expense_provider.h"
#include "features/statistics/controller/monthly_trend_provider.h"
#include "features/statistics/view/category_sections.h"
#include "features/statistics/view/trend_chart_values.h"

namespace {

// The date picker offers days from here on …
const QDate pickerEarliest(2020, 1, 1);
// … up to a year after now.
constexpr qint64 pickerReachSeconds = 365LL * 24 * 60 * 60;

} // namespace

StatisticsDashboardPageState::StatisticsDashboardPageState(QObject *parent)
    : StatisticsDashboardPageState(ScreenServices<StatisticsDashboardPageState>::take(), parent)
{}

StatisticsDashboardPageState::StatisticsDashboardPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The clock has to be in place before selectMonth() below asks it for the current month.
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };
    connect(m_services.monthlyTrend, &ObservableState::changed, this, &StatisticsDashboardPageState::showTrend);
    // m_selectedMonth is still an invalid date here, so this call passes the equality check and
    // sets m_categories, which the category getters dereference.
    selectMonth(DateText::firstOfMonth(m_services.now().date()));
    showTrend();
}

void StatisticsDashboardPageState::setCurrentTab(int tab)
{
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

QString StatisticsDashboardPageState::monthText() const
{
    return DateText::monthTitle(m_selectedMonth);
}

bool StatisticsDashboardPageState::canShowNextMonth() const
{
    // Compares for inequality rather than order: the date picker reaches into the future, and from
    // a future month the next one can still be selected.
    return m_selectedMonth != DateText::firstOfMonth(m_services.now().date());
}

QString StatisticsDashboardPageState::pickerInitialDate() const
{
    return m_selectedMonth.toString(Qt::ISODate);
}

QString StatisticsDashboardPageState::pickerEarliestDate() const
{
    return pickerEarliest.toString(Qt::ISODate);
}

QString StatisticsDashboardPageState::pickerLatestDate() const
{
    // With a clock at noon on 2026-08-15 this gives "2027-08-15".
    return m_services.now().addSecs(pickerReachSeconds).date().toString(Qt::ISODate);
}

void StatisticsDashboardPageState::showPreviousMonth()
{
    // Stepping from a first day lands on a first day: 2026-01-01 becomes 2025-12-01.
    selectMonth(m_selectedMonth.addMonths(-1));
}

void StatisticsDashboardPageState::showNextMonth()
{
    if (canShowNextMonth())
        selectMonth(m_selectedMonth.addMonths(1));
}

void StatisticsDashboardPageState::showMonthOf(const QString &isoDate)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    // A text that is no ISO date leaves the selection as it is; "2026-08-15" selects 2026-08-01.
    if (date.isValid())
        selectMonth(DateText::firstOfMonth(date));
}

void StatisticsDashboardPageState::selectMonth(QDate month)
{
    // Selecting the same month again neither reconnects nor signals.
    if (month == m_selectedMonth)
        return;
    m_selectedMonth = month;
    // Must come before the new connection is stored, or the previous month's state would go on
    // triggering showCategories().
    disconnect(m_categoriesConnection);
    m_categories = m_services.categoryExpenses(month);
    m_categoriesConnection =
        connect(m_categories, &ObservableState::changed, this, &StatisticsDashboardPageState::showCategories);
    Q_EMIT monthChanged();
    // The new state may already hold its list and then need not signal, so it is shown at once.
    showCategories();
}

void StatisticsDashboardPageState::showCategories()
{
    const bool hasList = m_categories->status() == ObservableState::Status::Data;
    // Without data the ring is emptied, so a month that is loading or failed does not show the
    // sections of the one before.
    m_sections.setSections(hasList ? categorySections(m_categories->value()) : QList<RingChartModel::Section>{});
    Q_EMIT categoriesChanged();
}

ContentView::State StatisticsDashboardPageState::categoryView() const
{
    return ContentView::of(*m_categories, m_sections.rowCount() == 0);
}

QString StatisticsDashboardPageState::categoryErrorText() const
{
    return QStringLiteral("错误: ") + m_categories->errorText();
}

void StatisticsDashboardPageState::setTouchedIndex(int index)
{
    if (index == m_touchedIndex)
        return;
    m_touchedIndex = index;
    Q_EMIT touchedIndexChanged();
}

void StatisticsDashboardPageState::showTrend()
{
    const MonthlyTrendProvider *provider = m_services.monthlyTrend;
    const QList<MonthlyTrendModel> trend =
        provider->status() == ObservableState::Status::Data ? provider->value() : QList<MonthlyTrendModel>{};
    QList<double> amounts;
    QStringList tooltips;
    // Starts at 0, so the bar axis goes below 0 only for a negative month: amounts 50 and -20 give
    // -20.
    double smallest = 0;
    for (const MonthlyTrendModel &month : trend) {
        amounts.append(month.amount());
        tooltips.append(trendTooltip(month));
        smallest = qMin(smallest, month.amount());
    }
    const double top = trendTop(trend);
    // Captures the list by value because the chart models keep the function after this method has
    // returned.
    auto label = [trend](double position) { return trendMonthLabel(trend, position); };
    m_lineChart.setData({.values = amounts,
                         .minValue = 0,
                         .maxValue = top,
                         .positionEnd = trendLineEnd(trend.size()),
                         .positionLabel = label,
                         .tooltips = tooltips});
    // The bars start at 0; the axis reaches down to the lowest one.
    m_barChart.setData(
        {.values = amounts, .minValue = smallest, .maxValue = top, .positionLabel = label, .tooltips = tooltips});
    Q_EMIT trendChanged();
}

ContentView::State StatisticsDashboardPageState::trendView() const
{
    // Both trend charts get the same amounts, so the line chart's count stands for the bar chart
    // too.
    return ContentView::of(*m_services.monthlyTrend, m_lineChart.count() == 0);
}

QString StatisticsDashboardPageState::trendErrorText() const
{
    return QStringLiteral("错误: ") + m_services.monthlyTrend->errorText();
}
