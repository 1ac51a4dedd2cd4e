#include "features/transaction/view/account_picker_model.h"

#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"

AccountPickerModel::AccountPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void AccountPickerModel::open(QList<AccountModel> accounts, QString type, Side side,
                              std::optional<qint64> fromAccountId, std::optional<qint64> toAccountId)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    m_type = std::move(type);
    m_side = side;
    m_fromAccountId = fromAccountId;
    m_toAccountId = toAccountId;
    m_searchText.clear();
    filter();
    endResetModel();
    Q_EMIT changed();
}

QString AccountPickerModel::title() const
{
    if (m_type == TransactionTypes::transfer)
        return fromSide() ? QStringLiteral("选择转出账户") : QStringLiteral("选择转入账户");
    if (m_type == TransactionTypes::expense)
        return QStringLiteral("选择支出账户");
    return QStringLiteral("选择收入账户");
}

QString AccountPickerModel::countText() const
{
    return QStringLiteral("共 %1 个账户").arg(m_accounts.size());
}

void AccountPickerModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    beginResetModel();
    m_searchText = text;
    filter();
    endResetModel();
    Q_EMIT changed();
}

void AccountPickerModel::filter()
{
    m_rows.clear();
    const QString needle = m_searchText.trimmed().toLower();
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const AccountModel &account = m_accounts.at(i);
        if (needle.isEmpty() || account.name().toLower().contains(needle) || account.type().toLower().contains(needle))
            m_rows.append(i);
    }
}

std::optional<qint64> AccountPickerModel::chosenId() const
{
    return fromSide() ? m_fromAccountId : m_toAccountId;
}

std::optional<qint64> AccountPickerModel::otherSideId() const
{
    if (m_type != TransactionTypes::transfer)
        return std::nullopt;
    return fromSide() ? m_toAccountId : m_fromAccountId;
}

std::optional<qint64> AccountPickerModel::accountIdAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_accounts.at(m_rows.at(row)).id();
}

int AccountPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AccountPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AccountModel &account = m_accounts.at(m_rows.at(index.row()));
    const bool chosen = account.id().has_value() && account.id() == chosenId();
    switch (role) {
    case AccountIdRole:
        return account.id() ? QVariant(*account.id()) : QVariant();
    case NameRole:
        return account.name();
    case DetailRole:
        return QStringLiteral("余额: ") + moneyText(account.balance(), MoneyPrefix::FullWidthYen) +
            QStringLiteral(" · ") + account.type();
    case ChosenRole:
        return chosen;
    case OtherSideTextRole:
        if (chosen || !account.id() || account.id() != otherSideId())
            return QString();
        return fromSide() ? QStringLiteral("已设为转入") : QStringLiteral("已设为转出");
    default:
        return {};
    }
}

QHash<int, QByteArray> AccountPickerModel::roleNames() const
{
    return {{AccountIdRole, "accountId"},
            {NameRole, "name"},
            {DetailRole, "detail"},
            {ChosenRole, "chosen"},
            {OtherSideTextRole, "otherSideText"}};
}
