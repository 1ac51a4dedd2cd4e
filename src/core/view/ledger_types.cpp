/*
 * Repacks the shared table of transaction types as maps, since QML reads a list of maps but not
 * the C++ Style structs.
 */
#include "core/view/ledger_types.h"

#include "core/ledger/transaction_types.h"

#include <QVariantMap>

QVariantList LedgerTypes::entries() const
{
    QVariantList list;
    for (const TransactionTypes::Style &style : TransactionTypes::styles()) {
        list.append(QVariantMap{{QStringLiteral("type"), style.type},
                                {QStringLiteral("word"), style.word},
                                {QStringLiteral("icon"), style.icon}});
    }
    return list;
}
