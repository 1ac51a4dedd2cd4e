#include "features/cashback/view/cashback_row_list_model.h"

#include "core/format/money_text.h"
#include "core/time/date_text.h"

CashbackRow::CashbackRow(CashbackModel record, qsizetype position)
    : key(record.id().value_or(-1 - position))
    , cashback(std::move(record))
    , title(QStringLiteral("来自支出单号 #%1 的返现").arg(cashback.expenseTransactionId()))
    , timeText(DateText::minute(cashback.time().toLocal().dateTime()))
    , amountText(QStringLiteral("+ ") + moneyText(cashback.cashbackAmount()))
{}

QVariant CashbackRowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CashbackRow &row = rows().at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case TimeTextRole:
        return row.timeText;
    case AmountTextRole:
        return row.amountText;
    case DeletableRole:
        return row.deletable();
    default:
        return {};
    }
}

QHash<int, QByteArray> CashbackRowListModel::roleNames() const
{
    return {
        {TitleRole, "title"}, {TimeTextRole, "timeText"}, {AmountTextRole, "amountText"}, {DeletableRole, "deletable"}};
}
