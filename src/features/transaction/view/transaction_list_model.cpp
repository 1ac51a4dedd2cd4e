/*
 * Feeds the layout's rows to a view and replaces one layout by the next. setLayout() either resets
 * the model or compares row keys and announces a single insertion or removal, followed by a data
 * change. The texts are produced in data() when the view asks for them, so a new layout costs
 * little beyond the comparison.
 */
#include "features/transaction/view/transaction_list_model.h"

#include "core/ledger/transaction_types.h"
#include "core/time/date_text.h"

TransactionListModel::TransactionListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void TransactionListModel::setLayout(TransactionListLayout layout)
{
    // An in-place update needs rows on both sides, because updateRows() ends by announcing a
    // change from row 0 to the last new row. Going to or from an empty list is a reset instead.
    if (layout.filter() == m_layout.filter() && !m_layout.rows().isEmpty() && !layout.rows().isEmpty()) {
        updateRows(std::move(layout));
        return;
    }
    beginResetModel();
    m_layout = std::move(layout);
    endResetModel();
}

// The key tells which day or transaction a row stands for, not what it shows, so an edited card
// keeps its key. Cards without an id share -1 and compare equal.
TransactionListModel::RowKey TransactionListModel::keyOf(const TransactionListLayout &layout, qsizetype row)
{
    const TransactionListLayout::Row &entry = layout.rows().at(row);
    if (entry.header)
        return {true, layout.days().at(entry.index).date.toJulianDay()};
    return {false, layout.transactions().at(entry.index).id().value_or(-1)};
}

// The rows before the first and after the last difference stay; in between, as many rows as
// both lists have are changed in place and the rest is inserted or removed. One structural
// change at most, so the model is never in a state between the two layouts.
void TransactionListModel::updateRows(TransactionListLayout layout)
{
    const qsizetype oldCount = m_layout.rows().size();
    const qsizetype newCount = layout.rows().size();
    qsizetype same = 0;
    while (same < oldCount && same < newCount && keyOf(m_layout, same) == keyOf(layout, same))
        ++same;
    // The bounds exclude rows already matched from the front, so no row is counted twice. Going
    // from two equal rows to three, the front takes 2 and the end can take 0.
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < oldCount - same && sameAtEnd < newCount - same &&
           keyOf(m_layout, oldCount - 1 - sameAtEnd) == keyOf(layout, newCount - 1 - sameAtEnd))
        ++sameAtEnd;

    // This comes to the smaller count less sameAtEnd. With 5 old and 7 new rows, 2 equal in front
    // and 1 at the end, it is 5 - 1 = 4: rows 4 to 5 are inserted, rows 2 to 3 change in place,
    // and old row 4 becomes row 6.
    const qsizetype changedEnd = same + std::min(oldCount, newCount) - same - sameAtEnd;
    if (newCount > oldCount) {
        beginInsertRows({}, int(changedEnd), int(changedEnd + newCount - oldCount - 1));
        // The swap has to sit between the begin and end calls, as Qt expects rowCount() to change
        // there.
        m_layout = std::move(layout);
        endInsertRows();
    } else if (newCount < oldCount) {
        beginRemoveRows({}, int(changedEnd), int(changedEnd + oldCount - newCount - 1));
        m_layout = std::move(layout);
        endRemoveRows();
    } else {
        m_layout = std::move(layout);
    }
    // Day totals, account names and cashback badges may have changed on any row; only the
    // rows on screen read them again.
    Q_EMIT dataChanged(index(0), index(int(newCount - 1)));
}

const TransactionModel *TransactionListModel::transactionAt(int row) const
{
    if (row < 0 || row >= m_layout.rows().size() || m_layout.rows().at(row).header)
        return nullptr;
    // The pointer leads into the current layout and is valid only until the next setLayout().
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
    // Answered before the split, since a delegate asks it of headers and cards alike.
    if (role == HeaderRole)
        return row.header;
    if (row.header) {
        const TransactionListLayout::Day &day = m_layout.days().at(row.index);
        if (role == DateRole)
            return DateText::day(day.date);
        if (role == TotalsRole)
            return TransactionListLayout::dayTotalsText(day);
        return {};
    }
    const TransactionModel &transaction = m_layout.transactions().at(row.index);
    switch (role) {
    case TitleRole:
        return TransactionListLayout::cardTitle(transaction);
    case TimeRole:
        return DateText::clock(transaction.time().toLocal().dateTime());
    case AccountRole:
        return m_layout.accountText(transaction);
    case AmountRole:
        return TransactionListLayout::amountText(transaction);
    case TypeRole:
        return TransactionTypes::shownStyleOf(transaction.type()).type;
    case IconRole:
        return TransactionTypes::shownStyleOf(transaction.type()).icon;
    case CashbackRole:
        return m_layout.cashbackText(transaction);
    default:
        return {};
    }
}

QHash<int, QByteArray> TransactionListModel::roleNames() const
{
    return {{HeaderRole, "isHeader"},      {DateRole, "date"}, {TotalsRole, "totals"},
            {TitleRole, "title"},          {TimeRole, "time"}, {AccountRole, "accountText"},
            {AmountRole, "amountText"},    {TypeRole, "type"}, {IconRole, "icon"},
            {CashbackRole, "cashbackText"}};
}
