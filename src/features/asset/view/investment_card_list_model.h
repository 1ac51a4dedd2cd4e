#pragma once

#include "features/investment/models/investment_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The cards of the investment tab, one per holding in the collection's order: name, code chip
// (empty when the holding has no code), current value ("￥5230.50") and the profit chip.
class InvestmentCardListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the asset screen's state.")
public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        CodeRole,
        ValueTextRole,
        ProfitTextRole,
        ProfitColorRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setInvestments(QList<InvestmentModel> investments);
    const QList<InvestmentModel> &investments() const { return m_investments; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Card
    {
        QString code;
        QString valueText;
        QString profitText;
        QColor profitColor;
    };

    QList<InvestmentModel> m_investments;
    QList<Card> m_cards;
};
