#include "features/asset/view/investment_card_list_model.h"

#include "core/format/money_text.h"
#include "features/asset/view/asset_card_rules.h"

void InvestmentCardListModel::setInvestments(QList<InvestmentModel> investments)
{
    beginResetModel();
    m_investments = std::move(investments);
    m_cards.clear();
    m_cards.reserve(m_investments.size());
    for (const InvestmentModel &investment : std::as_const(m_investments)) {
        m_cards.append({investment.fundCode().value_or(QString()),
                        moneyText(investment.currentValue(), MoneyPrefix::FullWidthYen),
                        profitText(investment.cost(), investment.currentValue()),
                        profitColor(investment.cost(), investment.currentValue())});
    }
    endResetModel();
}

int InvestmentCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_investments.size());
}

QVariant InvestmentCardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Card &card = m_cards.at(index.row());
    switch (role) {
    case NameRole:
        return m_investments.at(index.row()).name();
    case CodeRole:
        return card.code;
    case ValueTextRole:
        return card.valueText;
    case ProfitTextRole:
        return card.profitText;
    case ProfitColorRole:
        return card.profitColor;
    default:
        return {};
    }
}

QHash<int, QByteArray> InvestmentCardListModel::roleNames() const
{
    return {{NameRole, "name"},
            {CodeRole, "code"},
            {ValueTextRole, "valueText"},
            {ProfitTextRole, "profitText"},
            {ProfitColorRole, "profitColor"}};
}
