#pragma once

#include "core/view/bar_chart_model.h"
#include "core/view/content_view.h"
#include "core/view/line_chart_model.h"
#include "core/view/ring_chart_model.h"

#include <QDate>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CategoryExpenseProvider;
class MonthlyTrendProvider;
class ObservableState;

// The statistics tab: the selected month with its selector and date picker, the ring chart
// and legend of that month's spending per category, and the two trend charts of all months.
// Each tab shows one ContentView::State: loading, the error, the empty text, or its content.
class StatisticsDashboardPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QString monthText READ monthText NOTIFY monthChanged)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY monthChanged)
    // The date picker's initial, earliest and latest dates as ISO texts.
    Q_PROPERTY(QString pickerInitialDate READ pickerInitialDate NOTIFY monthChanged)
    Q_PROPERTY(QString pickerEarliestDate READ pickerEarliestDate CONSTANT)
    Q_PROPERTY(QString pickerLatestDate READ pickerLatestDate NOTIFY monthChanged)
    Q_PROPERTY(ContentView::State categoryView READ categoryView NOTIFY categoriesChanged)
    Q_PROPERTY(QString categoryErrorText READ categoryErrorText NOTIFY categoriesChanged)
    Q_PROPERTY(RingChartModel *sections READ sections CONSTANT)
    Q_PROPERTY(int touchedIndex READ touchedIndex WRITE setTouchedIndex NOTIFY touchedIndexChanged)
    Q_PROPERTY(ContentView::State trendView READ trendView NOTIFY trendChanged)
    Q_PROPERTY(QString trendErrorText READ trendErrorText NOTIFY trendChanged)
    Q_PROPERTY(LineChartModel *lineChart READ lineChart CONSTANT)
    Q_PROPERTY(BarChartModel *barChart READ barChart CONSTANT)

public:
    struct Services
    {
        // The spending per category of a month (given by its first day); one state per month.
        std::function<CategoryExpenseProvider *(QDate month)> categoryExpenses;
        MonthlyTrendProvider *monthlyTrend = nullptr;
        // The local time now.
        std::function<QDateTime()> now;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit StatisticsDashboardPageState(QObject *parent = nullptr);
    StatisticsDashboardPageState(Services services, QObject *parent = nullptr);

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);

    // The first day of the selected month; the current month when the screen opens.
    QDate selectedMonth() const { return m_selectedMonth; }
    // "2026年08月".
    QString monthText() const;
    // False exactly while the selected month is the current one.
    bool canShowNextMonth() const;
    QString pickerInitialDate() const;
    QString pickerEarliestDate() const;
    QString pickerLatestDate() const;

    // "上个月", "下个月" (only while canShowNextMonth), and the date picker's pick (ISO date):
    // each selects the first day of that month.
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    Q_INVOKABLE void showMonthOf(const QString &isoDate);

    ContentView::State categoryView() const;
    QString categoryErrorText() const;
    RingChartModel *sections() { return &m_sections; }
    int touchedIndex() const { return m_touchedIndex; }
    void setTouchedIndex(int index);

    ContentView::State trendView() const;
    QString trendErrorText() const;
    LineChartModel *lineChart() { return &m_lineChart; }
    BarChartModel *barChart() { return &m_barChart; }

Q_SIGNALS:
    void currentTabChanged();
    void monthChanged();
    void categoriesChanged();
    void touchedIndexChanged();
    void trendChanged();

private:
    void selectMonth(QDate firstOfMonth);
    void showCategories();
    void showTrend();

    Services m_services;
    int m_currentTab = 0;
    QDate m_selectedMonth;
    QPointer<CategoryExpenseProvider> m_categories;
    QMetaObject::Connection m_categoriesConnection;
    RingChartModel m_sections;
    int m_touchedIndex = -1;
    LineChartModel m_lineChart;
    BarChartModel m_barChart;
};
