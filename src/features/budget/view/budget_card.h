#pragma once

#include "features/budget/models/budget_model.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

// The days of the month of `today` that are left, today included: 12 on 20 August, 1 on the
// last day of a month.
int daysLeftInMonth(QDate today);

// Everything one card of the budget dashboard shows, derived from its budget, the names of the
// accounts and the days left in the month.
//
// The limit and the used amount are taken as they are shown, rounded to cents, so that a
// budget whose usage reads the same as its limit is never over it by a rounding error of the
// sums behind it.
class BudgetCard
{
public:
    enum class State
    {
        OnTrack,
        RunningLow,
        OverLimit
    };

    BudgetCard(const BudgetModel &budget, const QHash<qint64, QString> &accountNames, int daysLeft);

    // The account's name, "未知账户" when no account has the budget's account id.
    const QString &accountName() const { return m_accountName; }
    const QString &month() const { return m_month; }
    double limit() const { return m_limit; }
    double used() const { return m_used; }
    double remaining() const { return m_limit - m_used; }
    // Used over limit; 0 for a limit that is not above 0.
    double usedShare() const;
    // The remaining amount spread over the days left; negative when over the limit.
    double dailySuggestion() const;
    State state() const;

    // How far the bar is filled: the used share kept within 0 to 1.
    double barFill() const;
    // The theme's tone (ThemePalette::tone) of the bar and the status line: "steady" (teal) on
    // track, "warning" (orange) running low, "error" (red) over the limit.
    QString tone() const;
    // The remaining amount's tone: "error" over the limit, "steady" otherwise.
    QString remainingTone() const;
    // The warning under the header; empty on track.
    QString statusText() const;
    QString statusIcon() const;

    // The amounts as the card writes them: "¥ 350.00".
    QString limitText() const;
    QString usedText() const;
    QString remainingText() const;
    QString dailySuggestionText() const;

private:
    QString m_accountName;
    QString m_month;
    double m_limit;
    double m_used;
    int m_daysLeft;
};
