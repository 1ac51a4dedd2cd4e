#include "features/budget/view/budget_card.h"

#include "core/format/money_text.h"

#include <algorithm>

namespace {

// A share of the limit from which the budget counts as running low.
constexpr double kRunningLowShare = 0.7;

} // namespace

int daysLeftInMonth(QDate today)
{
    return today.daysInMonth() - today.day() + 1;
}

BudgetCard::BudgetCard(const BudgetModel &budget, const QHash<qint64, QString> &accountNames, int daysLeft)
    : m_accountName(accountNames.value(budget.accountId(), QStringLiteral("未知账户")))
    , m_month(budget.month())
    , m_limit(roundedToCents(budget.limitAmount()))
    , m_used(roundedToCents(budget.usedAmount()))
    , m_daysLeft(daysLeft)
{}

double BudgetCard::usedShare() const
{
    return m_limit > 0 ? m_used / m_limit : 0;
}

double BudgetCard::dailySuggestion() const
{
    return m_daysLeft >= 1 ? remaining() / m_daysLeft : 0;
}

BudgetCard::State BudgetCard::state() const
{
    // Both amounts are whole cents, so a difference below half a cent is none.
    if (centsOf(remaining()) < 0)
        return State::OverLimit;
    if (usedShare() >= kRunningLowShare)
        return State::RunningLow;
    return State::OnTrack;
}

double BudgetCard::barFill() const
{
    return std::clamp(usedShare(), 0.0, 1.0);
}

QString BudgetCard::tone() const
{
    switch (state()) {
    case State::OverLimit:
        return QStringLiteral("error");
    case State::RunningLow:
        return QStringLiteral("warning");
    case State::OnTrack:
        break;
    }
    return QStringLiteral("steady");
}

QString BudgetCard::remainingTone() const
{
    return state() == State::OverLimit ? QStringLiteral("error") : QStringLiteral("steady");
}

QString BudgetCard::statusText() const
{
    switch (state()) {
    case State::OverLimit:
        return QStringLiteral("已超支！请注意控制。");
    case State::RunningLow:
        return QStringLiteral("预算告急！剩余不足30%。");
    case State::OnTrack:
        break;
    }
    return {};
}

QString BudgetCard::statusIcon() const
{
    switch (state()) {
    case State::OverLimit:
        return QStringLiteral("error");
    case State::RunningLow:
        return QStringLiteral("warning");
    case State::OnTrack:
        break;
    }
    return {};
}

QString BudgetCard::limitText() const
{
    return moneyText(m_limit, MoneyPrefix::YenAndBlank);
}

QString BudgetCard::usedText() const
{
    return moneyText(m_used, MoneyPrefix::YenAndBlank);
}

QString BudgetCard::remainingText() const
{
    return moneyText(remaining(), MoneyPrefix::YenAndBlank);
}

QString BudgetCard::dailySuggestionText() const
{
    return moneyText(dailySuggestion(), MoneyPrefix::YenAndBlank);
}
