#include "core/ledger/transaction_types.h"

namespace TransactionTypes {

const QList<Style> &styles()
{
    static const QList<Style> table{
        {expense, QStringLiteral("支出"), QStringLiteral("remove"), QStringLiteral("-")},
        {income, QStringLiteral("收入"), QStringLiteral("add"), QStringLiteral("+")},
        {transfer, QStringLiteral("转账"), QStringLiteral("swap_horiz"), QStringLiteral("-")},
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

const Style &shownStyleOf(const QString &type)
{
    const Style *style = styleOf(type);
    return style ? *style : *styleOf(income);
}

} // namespace TransactionTypes
