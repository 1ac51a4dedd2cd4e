#pragma once

#include "features/account/models/account_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The cards of the cash tab, one per account in the collection's order: name, type chip,
// balance text ("250.50 CNY") and the card colour.
class AccountCardListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the asset screen's state.")
public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        TypeRole,
        BalanceTextRole,
        ColorRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setAccounts(QList<AccountModel> accounts);
    const QList<AccountModel> &accounts() const { return m_accounts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Card
    {
        QString balanceText;
        QColor color;
    };

    QList<AccountModel> m_accounts;
    QList<Card> m_cards;
};
