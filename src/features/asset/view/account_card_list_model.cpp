/*
 * Serves accounts as rows for QML, with balance text and colour worked out once when the list is
 * set, not at each read. The accounts and their cards are parallel lists: row n of one belongs to
 * row n of the other.
 */
#include "features/asset/view/account_card_list_model.h"

#include "core/format/number_text.h"
#include "features/asset/view/asset_card_rules.h"

void AccountCardListModel::setAccounts(QList<AccountModel> accounts)
{
    // Both lists change inside the reset, so views drop their old rows and do not read a
    // half-filled model.
    beginResetModel();
    m_accounts = std::move(accounts);
    m_cards.clear();
    m_cards.reserve(m_accounts.size());
    for (const AccountModel &account : std::as_const(m_accounts)) {
        m_cards.append(
            {fixedText(account.balance(), 2) + QLatin1Char(' ') + account.currency(), getAccountColor(account.name())});
    }
    endResetModel();
}

int AccountCardListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant AccountCardListModel::data(const QModelIndex &index, int role) const
{
    // This also rejects a row past the end, which keeps both at() calls below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AccountModel &account = m_accounts.at(index.row());
    const Card &card = m_cards.at(index.row());
    switch (role) {
    case NameRole:
        return account.name();
    case TypeRole:
        return account.type();
    case BalanceTextRole:
        return card.balanceText;
    case ColorRole:
        return card.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> AccountCardListModel::roleNames() const
{
    return {{NameRole, "name"}, {TypeRole, "accountType"}, {BalanceTextRole, "balanceText"}, {ColorRole, "cardColor"}};
}
