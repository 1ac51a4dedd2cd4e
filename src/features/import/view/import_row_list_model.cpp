#include "features/import/view/import_row_list_model.h"

#include "core/format/money_text.h"
#include "core/ledger/transaction_types.h"

using namespace Qt::StringLiterals;

void ImportRowListModel::setPreview(const ImportPreview *preview)
{
    beginResetModel();
    m_preview = preview;
    endResetModel();
}

void ImportRowListModel::refresh()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int ImportRowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_preview ? 0 : static_cast<int>(m_preview->rows().size());
}

QString ImportRowListModel::accountName(const ImportPreview &preview, std::optional<qint64> accountId)
{
    if (!accountId)
        return u"未选账户"_s;
    for (const AccountModel &account : preview.accounts()) {
        if (account.id() == accountId)
            return account.name();
    }
    return u"未选账户"_s;
}

QVariant ImportRowListModel::data(const QModelIndex &index, int role) const
{
    if (!m_preview || !index.isValid() || index.row() >= rowCount())
        return {};
    const ImportPreview::Row &row = m_preview->rows().at(index.row());
    switch (role) {
    case LineRole: return row.source.line;
    case TimeRole: return row.source.time.dateTime().toString(u"yyyy-MM-dd HH:mm"_s);
    case TypeRole: return row.type;
    case TypeTextRole: {
        const TransactionTypes::Style *style = TransactionTypes::styleOf(row.type);
        return style ? style->word : row.type;
    }
    case AmountRole: {
        const QString sign = row.type == TransactionTypes::expense ? u"-"_s : row.type == TransactionTypes::income ? u"+"_s : QString();
        return sign + moneyText(row.source.amount);
    }
    case ColorRole: {
        const TransactionTypes::Style *style = TransactionTypes::styleOf(row.type);
        return style ? style->color : QString();
    }
    case AccountRole:
        if (row.type == TransactionTypes::transfer)
            return accountName(*m_preview, row.account) + u" → "_s + accountName(*m_preview, row.toAccount);
        return accountName(*m_preview, row.account);
    case CategoryRole: return row.category;
    case NoteRole: return row.source.description();
    case StateRole:
        switch (row.state) {
        case ImportPreview::State::New: return u"new"_s;
        case ImportPreview::State::Duplicate: return u"duplicate"_s;
        case ImportPreview::State::Skipped: return u"skipped"_s;
        }
        return {};
    case StateTextRole:
        switch (row.state) {
        case ImportPreview::State::New: return u"新"_s;
        case ImportPreview::State::Duplicate: return u"重复"_s;
        case ImportPreview::State::Skipped: return row.source.reason;
        }
        return {};
    case TickedRole: return row.ticked;
    case TickableRole: return row.bookable();
    }
    return {};
}

QHash<int, QByteArray> ImportRowListModel::roleNames() const
{
    return {
        {LineRole, "line"},         {TimeRole, "time"},         {TypeRole, "type"},
        {TypeTextRole, "typeText"}, {AmountRole, "amount"}, {ColorRole, "typeColor"},     {AccountRole, "account"},
        {CategoryRole, "category"}, {NoteRole, "note"},         {StateRole, "rowState"},
        {StateTextRole, "stateText"}, {TickedRole, "ticked"},   {TickableRole, "tickable"},
    };
}
