#include "features/transaction/view/transaction_list_model.h"

#include "features/transaction/models/transaction_types.h"

TransactionListModel::TransactionListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TransactionListModel::setLayout(TransactionListLayout layout)
{
    beginResetModel();
    m_layout = std::move(layout);
    endResetModel();
}

const TransactionModel *TransactionListModel::transactionAt(int row) const
{
    if (row < 0 || row >= m_layout.rows().size() || m_layout.rows().at(row).header)
        return nullptr;
    return &m_layout.transactions().at(m_layout.rows().at(row).index);
}

int TransactionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_layout.rows().size());
}

QVariant TransactionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_layout.rows().size())
        return {};
    const TransactionListLayout::Row &row = m_layout.rows().at(index.row());
    if (role == HeaderRole)
        return row.header;
    if (row.header) {
        const TransactionListLayout::Day &day = m_layout.days().at(row.index);
        if (role == DateRole)
            return day.date.toString(QStringLiteral("yyyy-MM-dd"));
        if (role == TotalsRole)
            return TransactionListLayout::dayTotalsText(day);
        return {};
    }
    const TransactionModel &transaction = m_layout.transactions().at(row.index);
    switch (role) {
    case TitleRole:
        return TransactionListLayout::cardTitle(transaction);
    case TimeRole:
        return transaction.time().toLocal().dateTime().toString(QStringLiteral("HH:mm"));
    case AccountRole:
        return m_layout.accountText(transaction);
    case AmountRole:
        return TransactionListLayout::amountText(transaction);
    case OutgoingRole:
        return TransactionListLayout::isOutgoing(transaction);
    case IconRole:
        if (transaction.type() == TransactionTypes::transfer)
            return QStringLiteral("swap_horiz");
        return transaction.type() == TransactionTypes::expense ? QStringLiteral("remove") : QStringLiteral("add");
    case CashbackRole:
        return m_layout.cashbackText(transaction);
    default:
        return {};
    }
}

QHash<int, QByteArray> TransactionListModel::roleNames() const
{
    return {{HeaderRole, "isHeader"},  {DateRole, "date"},       {TotalsRole, "totals"},
            {TitleRole, "title"},      {TimeRole, "time"},       {AccountRole, "accountText"},
            {AmountRole, "amountText"}, {OutgoingRole, "outgoing"}, {IconRole, "icon"},
            {CashbackRole, "cashbackText"}};
}
