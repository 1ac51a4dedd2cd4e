#pragma once

#include "core/view/row_list_model.h"
#include "features/budget/view/budget_card.h"

#include <QtQml/qqmlregistration.h>

// The cards of the budget dashboard, one per budget of the month, in the collection's order.
struct BudgetCardRow
{
    qint64 key; // the budget's id
    BudgetCard card;
};

class BudgetCardListModel : public RowListModel<BudgetCardRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the budget dashboard's state.")
public:
    enum Role
    {
        AccountNameRole = Qt::UserRole + 1,
        MonthRole,
        StatusTextRole,
        StatusIconRole,
        StateToneRole,
        BarFillRole,
        LimitTextRole,
        UsedTextRole,
        RemainingTextRole,
        RemainingToneRole,
        DailySuggestionTextRole,
    };

    using RowListModel::RowListModel;

    void setCards(QList<BudgetCardRow> cards) { setRows(std::move(cards)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
