#pragma once

#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppContainer;

// The ledger operations the transaction screens start, as replaceable functions so that the
// screens' rules can be tested without a backend.
struct LedgerActions
{
    std::function<QCoro::Task<TransactionModel>(bool isEdit, std::optional<TransactionModel> before,
                                                TransactionModel transaction)>
        saveTransaction;
    std::function<QCoro::Task<>(TransactionModel transaction)> deleteTransaction;
    std::function<QCoro::Task<>()> refreshAllCaches;
    // Makes the collections a ledger change touches read their data again.
    std::function<void()> restartCollections;

    // The program's transaction repository and collections.
    static LedgerActions from(AppContainer *container);
};

// Restarts every collection that a ledger write changes; the one list of them.
void restartLedgerCollections(AppContainer *container);
