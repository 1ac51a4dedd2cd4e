#include "features/cashback/view/cashback_dashboard_page_state.h"

#include "core/errors/app_error.h"
#include "core/format/money_text.h"
#include "core/view/screen_services.h"

#include <QPointer>

CashbackDashboardPageState::CashbackDashboardPageState(QObject *parent)
    : CashbackDashboardPageState(ScreenServices<CashbackDashboardPageState>::take(), parent)
{}

CashbackDashboardPageState::CashbackDashboardPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_dayChange(m_services.now)
{
    connect(m_services.cashbacks.state, &ObservableState::changed, this, &CashbackDashboardPageState::redraw);
    connect(&m_dayChange, &DayChangeTimer::dayChanged, this, &CashbackDashboardPageState::redraw);
    redraw();
}

ContentView::State CashbackDashboardPageState::body() const
{
    return ContentView::of(*m_services.cashbacks.state, false);
}

QString CashbackDashboardPageState::errorText() const
{
    return QStringLiteral("出错了: ") + m_services.cashbacks.state->errorText();
}

QString CashbackDashboardPageState::monthTotalText() const
{
    return moneyText(m_totals.month);
}

QString CashbackDashboardPageState::runningTotalText() const
{
    return moneyText(m_totals.total);
}

void CashbackDashboardPageState::redraw()
{
    const QList<CashbackModel> cashbacks = m_services.cashbacks.records();
    m_totals = CashbackTotals::of(cashbacks, m_services.now().date());
    QList<CashbackRow> rows;
    QSet<qint64> stillListed;
    for (qsizetype i = 0; i < cashbacks.size(); ++i) {
        const std::optional<qint64> id = cashbacks.at(i).id();
        if (id && m_deleting.contains(*id)) {
            stillListed.insert(*id);
            continue;
        }
        rows.append(CashbackRow(cashbacks.at(i), i));
    }
    m_deleting = stillListed;
    m_rows.setCashbacks(std::move(rows));
    Q_EMIT changed();
}

void CashbackDashboardPageState::chooseRow(int row)
{
    const CashbackRow *chosen = m_rows.rowAt(row);
    if (chosen && chosen->deletable())
        m_chosen = chosen->cashback;
    else
        m_chosen.reset();
}

void CashbackDashboardPageState::deleteChosen()
{
    if (!m_chosen)
        return;
    const CashbackModel cashback = *m_chosen;
    m_chosen.reset();
    deleteCashback(cashback);
}

QCoro::Task<> CashbackDashboardPageState::deleteCashback(CashbackModel cashback)
{
    if (!cashback.id())
        co_return;
    const qint64 id = *cashback.id();
    m_deleting.insert(id);
    redraw();
    // Outlives the screen: the deletion stands when the screen was left meanwhile.
    const auto remove = m_services.deleteCashback;
    QPointer<CashbackDashboardPageState> self(this);
    try {
        QCoro::Task<> deleting = remove(std::move(cashback));
        co_await std::move(deleting);
    } catch (const AppError &error) {
        if (!self)
            co_return;
        m_deleting.remove(id);
        redraw();
        Q_EMIT message(QStringLiteral("删除失败: ") + error.message());
        co_return;
    }
    if (self)
        Q_EMIT message(QStringLiteral("已删除返现并回退资金"));
}
