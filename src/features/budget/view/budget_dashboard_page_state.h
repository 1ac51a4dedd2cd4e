#pragma once

#include "core/state/list_source.h"
#include "core/time/day_change_timer.h"
#include "features/account/models/account_model.h"
#include "features/budget/models/budget_model.h"
#include "features/budget/view/budget_card_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The budget tab: one card for every budget of the current month, or what stands in for them.
// It only reads the budgets and the accounts and draws again whenever either changes, and
// after midnight, since the month and the days left come from the clock.
class BudgetDashboardPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString noBudgetThisMonthText READ noBudgetThisMonthText NOTIFY changed)
    Q_PROPERTY(BudgetCardListModel *cards READ cards CONSTANT)

public:
    // What the body shows, in the order it is decided.
    enum class Body
    {
        Loading, // either collection still loading
        Error, // either collection failed, the accounts looked at first
        NoBudgets, // no budget at all: the "暂无预算配置" group
        NoneThisMonth, // budgets, but none of the current month
        Cards,
    };
    Q_ENUM(Body)

    struct Services
    {
        ListSource<BudgetModel> budgets;
        ListSource<AccountModel> accounts;
        DayChangeTimer::Clock now = [] { return QDateTime::currentDateTime(); };
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit BudgetDashboardPageState(QObject *parent = nullptr);
    explicit BudgetDashboardPageState(Services services, QObject *parent = nullptr);

    Body body() const { return m_body; }
    QString errorText() const { return m_errorText; }
    // "本月 (2026-08) 暂无预算。"
    QString noBudgetThisMonthText() const;
    BudgetCardListModel *cards() { return &m_cards; }

Q_SIGNALS:
    void changed();

private:
    void redraw();

    Services m_services;
    DayChangeTimer m_dayChange;
    BudgetCardListModel m_cards;
    Body m_body = Body::Loading;
    QString m_errorText;
    QString m_month;
};
