/*
 * Presents the rows of an ImportPreview as a flat list model for the QML table. Nothing is copied
 * or cached: data() reads the preview at each call, so whoever edits the preview must call
 * refresh() afterwards, and setPreview() when it is replaced.
 */
#include "features/import/view/import_row_list_model.h"

#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"
#include "core/time/date_text.h"

void ImportRowListModel::setPreview(const ImportPreview *preview)
{
    // A full reset, because another preview may have a different number of rows, which dataChanged
    // cannot express.
    beginResetModel();
    m_preview = preview;
    endResetModel();
}

void ImportRowListModel::refresh()
{
    // An empty list has no valid last index to name. No roles are listed, which tells the views
    // that all of them may have changed.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int ImportRowListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() || !m_preview ? 0 : static_cast<int>(m_preview->rows().size());
}

QString ImportRowListModel::accountName(const ImportPreview &preview, std::optional<qint64> accountId)
{
    if (!accountId)
        return QStringLiteral("未选账户");
    for (const AccountModel &account : preview.accounts()) {
        // Both sides are optionals. accountId is known to be set here, so an account without an id
        // never matches.
        if (account.id() == accountId)
            return account.name();
    }
    // An id that is not among the preview's accounts reads like no choice at all.
    return QStringLiteral("未选账户");
}

QVariant ImportRowListModel::data(const QModelIndex &index, int role) const
{
    if (!m_preview || !index.isValid() || index.row() >= rowCount())
        return {};
    const ImportPreview::Row &row = m_preview->rows().at(index.row());
    switch (role) {
    case LineRole:
        return row.source.line;
    case TimeRole:
        return DateText::minute(row.source.time.dateTime());
    case TypeRole:
        return row.type;
    case TypeTextRole: {
        const TransactionTypes::Style *style = TransactionTypes::styleOf(row.type);
        return style ? style->word : row.type;
    }
    case AmountRole:
        // The sign comes from the type and is put before the amount's text: an expense of 28 reads
        // "-28.00", a transfer of 500 has no sign.
        return TransactionTypes::shownStyleOf(row.type).sign + moneyText(row.source.amount);
    case AccountRole:
        // A transfer names both sides, and either can still read as not chosen.
        if (row.type == TransactionTypes::transfer)
            return accountName(*m_preview, row.account) + QStringLiteral(" → ") +
                accountName(*m_preview, row.toAccount);
        return accountName(*m_preview, row.account);
    case CategoryRole:
        return row.category;
    case NoteRole:
        return row.source.description();
    case StateRole:
        switch (row.state) {
        case ImportPreview::State::New:
            return QStringLiteral("new");
        case ImportPreview::State::Duplicate:
            return QStringLiteral("duplicate");
        case ImportPreview::State::Skipped:
            return QStringLiteral("skipped");
        }
        return {};
    case StateTextRole:
        switch (row.state) {
        case ImportPreview::State::New:
            return QStringLiteral("新");
        case ImportPreview::State::Duplicate:
            return QStringLiteral("重复");
        case ImportPreview::State::Skipped:
            return row.source.reason;
        }
        return {};
    case TickedRole:
        return row.ticked;
    case TickableRole:
        return row.bookable();
    }
    return {};
}

QHash<int, QByteArray> ImportRowListModel::roleNames() const
{
    // Delegates bind by these names, so a rename has to be made in the QML too. The state is
    // called rowState because a QML Item already has a property named state.
    return {
        {LineRole, "line"},      {TimeRole, "time"},           {TypeRole, "type"},         {TypeTextRole, "typeText"},
        {AmountRole, "amount"},  {AccountRole, "account"},     {CategoryRole, "category"}, {NoteRole, "note"},
        {StateRole, "rowState"}, {StateTextRole, "stateText"}, {TickedRole, "ticked"},     {TickableRole, "tickable"},
    };
}
