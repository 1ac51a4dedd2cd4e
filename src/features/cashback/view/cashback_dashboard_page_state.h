#pragma once

#include "core/state/list_source.h"
#include "core/time/day_change_timer.h"
#include "core/view/content_view.h"
#include "features/cashback/models/cashback_model.h"
#include "features/cashback/view/cashback_row_list_model.h"
#include "features/cashback/view/cashback_totals.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The cashback tab: the banner with this month's and the running total, and the list of all
// records, each of which can be deleted after a confirmation. The totals follow the
// collection and the clock (they draw again after midnight).
//
// A record whose deletion runs is taken out of the list at once; it comes back if the
// deletion fails, and otherwise stays out until the collection no longer holds it.
class CashbackDashboardPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentView::State body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString monthTotalText READ monthTotalText NOTIFY changed)
    Q_PROPERTY(QString runningTotalText READ runningTotalText NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(CashbackRowListModel *rows READ rows CONSTANT)

public:
    struct Services
    {
        ListSource<CashbackModel> cashbacks;
        std::function<QCoro::Task<>(CashbackModel)> deleteCashback;
        DayChangeTimer::Clock now = [] { return QDateTime::currentDateTime(); };
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit CashbackDashboardPageState(QObject *parent = nullptr);
    explicit CashbackDashboardPageState(Services services, QObject *parent = nullptr);

    // Loading, Error or Content; never Empty: no row shows the empty hint (isEmpty) with the
    // banner.
    ContentView::State body() const;
    // "出错了: " and the collection's error.
    QString errorText() const;
    QString monthTotalText() const;
    QString runningTotalText() const;
    // No row to show: the empty hint instead of the list.
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    CashbackRowListModel *rows() { return &m_rows; }

    // A row was swiped away or its delete control pressed: the record the confirmation is
    // about, whichever rows new data moves meanwhile.
    Q_INVOKABLE void chooseRow(int row);
    // "确认删除" of the confirmation.
    Q_INVOKABLE void deleteChosen();
    QCoro::Task<> deleteCashback(CashbackModel cashback);

Q_SIGNALS:
    void changed();
    void message(const QString &text);

private:
    void redraw();

    Services m_services;
    DayChangeTimer m_dayChange;
    CashbackRowListModel m_rows;
    CashbackTotals m_totals;
    std::optional<CashbackModel> m_chosen;
    // Records whose deletion runs or succeeded, by id, until the collection drops them.
    QSet<qint64> m_deleting;
};
