#pragma once

#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// The ledger operations the transaction screens start, as replaceable functions so that the
// screens' rules can be tested without a backend. The program's root fills them from the
// transaction repository and LedgerStates.
struct LedgerActions
{
    std::function<QCoro::Task<TransactionModel>(bool isEdit, std::optional<TransactionModel> before,
                                                TransactionModel transaction)>
        saveTransaction;
    std::function<QCoro::Task<>(TransactionModel transaction)> deleteTransaction;
    std::function<QCoro::Task<>()> refreshAllCaches;
    // Makes the collections a ledger change touches show it (LedgerStates::restartAfterSave on
    // the entry screen, LedgerStates::restartAfterLedgerWrite on the list).
    std::function<void()> restartCollections;
};
