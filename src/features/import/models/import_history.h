#pragma once

#include "features/import/models/bill_format.h"
#include "features/transaction/models/transaction_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The imports whose transactions are still in the ledger, newest first, each with what it
// booked: found from the transactions alone, by their batch id.
struct ImportHistoryEntry
{
    QString batchId;
    QDateTime time; // when the import was made
    std::optional<BillFormat> format; // none: an import this program does not know
    int rows = 0;
    double expenses = 0; // the sum of its expenses
    double incomes = 0; // of its incomes
    double transfers = 0; // of its transfers

    static QList<ImportHistoryEntry> of(const QList<TransactionModel> &transactions);
};
