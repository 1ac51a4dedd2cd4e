/*
 * Binds the operations of the transaction screens to the container's repository and providers. The
 * functions capture raw pointers, so the container and its repository must outlive every copy of
 * the returned struct. The parameters arrive by value and are moved on, so a caller's own
 * transaction isn't touched.
 */
#include "features/transaction/view/ledger_actions.h"

#include "core/state/app_container.h"
#include "features/account/controller/accounts_provider.h"
#include "features/asset/controller/asset_overview_provider.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

LedgerActions LedgerActions::from(AppContainer *container)
{
    TransactionRepository *repository = container->transactionRepositoryProvider();
    return {
        .saveTransaction = [repository](bool isEdit, std::optional<TransactionModel> before,
                                        TransactionModel transaction) {
            return repository->saveTransaction(isEdit, std::move(before), std::move(transaction));
        },
        .deleteTransaction = [repository](TransactionModel transaction) {
            return repository->deleteTransaction(std::move(transaction));
        },
        .refreshAllCaches = [repository] { return repository->refreshAllCaches(); },
        .restartCollections = [container] { restartLedgerCollections(container); },
    };
}

// Restarts the four collections one after another without waiting for a result. A further
// collection that depends on the ledger has to be added here, or it keeps its old content after a
// save or deletion.
void restartLedgerCollections(AppContainer *container)
{
    container->transactionsProvider()->restart();
    container->accountsProvider()->restart();
    container->budgetsProvider()->restart();
    container->assetOverviewProvider()->restart();
}
