#include "features/budget/view/budget_card_list_model.h"

QVariant BudgetCardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BudgetCard &card = rows().at(index.row()).card;
    switch (role) {
    case AccountNameRole:
        return card.accountName();
    case MonthRole:
        return card.month();
    case StatusTextRole:
        return card.statusText();
    case StatusIconRole:
        return card.statusIcon();
    case StateToneRole:
        return card.tone();
    case BarFillRole:
        return card.barFill();
    case LimitTextRole:
        return card.limitText();
    case UsedTextRole:
        return card.usedText();
    case RemainingTextRole:
        return card.remainingText();
    case RemainingToneRole:
        return card.remainingTone();
    case DailySuggestionTextRole:
        return card.dailySuggestionText();
    default:
        return {};
    }
}

QHash<int, QByteArray> BudgetCardListModel::roleNames() const
{
    return {
        {AccountNameRole, "accountName"},
        {MonthRole, "month"},
        {StatusTextRole, "statusText"},
        {StatusIconRole, "statusIcon"},
        {StateToneRole, "stateTone"},
        {BarFillRole, "barFill"},
        {LimitTextRole, "limitText"},
        {UsedTextRole, "usedText"},
        {RemainingTextRole, "remainingText"},
        {RemainingToneRole, "remainingTone"},
        {DailySuggestionTextRole, "dailySuggestionText"},
    };
}
