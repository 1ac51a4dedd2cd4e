#include "core/ledger/transaction_types.h"

namespace TransactionTypes {

const QList<Style> &styles()
{
    static const QList<Style> table{
        {expense, QStringLiteral("支出"), QStringLiteral("remove")},
        {income, QStringLiteral("收入"), QStringLiteral("add")},
        {transfer, QStringLiteral("转账"), QStringLiteral("swap_horiz")},
    };
    return table;
}

const Style *styleOf(const QString &type)
{
    for (const Style &style : styles()) {
        if (style.type == type)
            return &style;
    }
    return nullptr;
}

} // namespace TransactionTypes
