#pragma once

#include "features/transaction/models/transaction_model.h"

#include <QList>
#include <QString>

// What a transaction does to the numbers the ledger keeps:
//
// | type                                    | paying account | receiving account | paying account's budget |
// | expense                                 | − amount       |                   | + amount                |
// | income                                  |                | + amount          |                         |
// | transfer filed under 计入预算/生活费划拨 | − amount       | + amount          | + amount                |
// | transfer, any other category or none    | − amount       | + amount          |                         |
//
// The budget is the one of the transaction's month in local time. A transaction whose type
// needs an account it does not name (an expense without a paying account, a transfer without
// both) changes nothing, and neither does a type other than the three. Reverting changes every
// sign.
struct TransactionEffects
{
    struct Balance
    {
        qint64 accountId;
        double change;
    };
    struct Budget
    {
        qint64 accountId;
        QString month; // the month key, "2026-03"
        double change;
    };

    QList<Balance> balances;
    QList<Budget> budgets;

    static TransactionEffects of(const TransactionModel &transaction, bool revert = false);
};
