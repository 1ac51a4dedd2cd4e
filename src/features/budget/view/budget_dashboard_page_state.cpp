#include "features/budget/view/budget_dashboard_page_state.h"

#include "core/time/record_time.h"
#include "core/view/screen_services.h"

BudgetDashboardPageState::BudgetDashboardPageState(QObject *parent)
    : BudgetDashboardPageState(ScreenServices<BudgetDashboardPageState>::take(), parent)
{}

BudgetDashboardPageState::BudgetDashboardPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_dayChange(m_services.now)
{
    connect(m_services.budgets.state, &ObservableState::changed, this, &BudgetDashboardPageState::redraw);
    connect(m_services.accounts.state, &ObservableState::changed, this, &BudgetDashboardPageState::redraw);
    connect(&m_dayChange, &DayChangeTimer::dayChanged, this, &BudgetDashboardPageState::redraw);
    redraw();
}

QString BudgetDashboardPageState::noBudgetThisMonthText() const
{
    return QStringLiteral("本月 (%1) 暂无预算。").arg(m_month);
}

void BudgetDashboardPageState::redraw()
{
    const QDateTime now = m_services.now();
    m_month = RecordTime(now).monthKey();
    const ObservableState *accounts = m_services.accounts.state;
    const ObservableState *budgets = m_services.budgets.state;
    QList<BudgetCardRow> cards;
    m_errorText.clear();
    if (accounts->status() == ObservableState::Status::Loading ||
        budgets->status() == ObservableState::Status::Loading) {
        m_body = Body::Loading;
    } else if (accounts->status() == ObservableState::Status::Error ||
               budgets->status() == ObservableState::Status::Error) {
        m_body = Body::Error;
        const ObservableState *failed = accounts->status() == ObservableState::Status::Error ? accounts : budgets;
        m_errorText = QStringLiteral("出错了: ") + failed->errorText();
    } else {
        QHash<qint64, QString> accountNames;
        for (const AccountModel &account : m_services.accounts.list()) {
            if (account.id())
                accountNames.insert(*account.id(), account.name());
        }
        const QList<BudgetModel> allBudgets = m_services.budgets.list();
        const int daysLeft = daysLeftInMonth(now.date());
        for (qsizetype i = 0; i < allBudgets.size(); ++i) {
            const BudgetModel &budget = allBudgets.at(i);
            if (budget.month() == m_month)
                cards.append({budget.id().value_or(-1 - i), BudgetCard(budget, accountNames, daysLeft)});
        }
        m_body = allBudgets.isEmpty() ? Body::NoBudgets : cards.isEmpty() ? Body::NoneThisMonth : Body::Cards;
    }
    m_cards.setCards(std::move(cards));
    Q_EMIT changed();
}
