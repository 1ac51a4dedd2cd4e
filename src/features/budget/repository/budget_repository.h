#pragma once

#include "core/state/collection_source.h"
#include "features/budget/models/budget_model.h"

#include <QCoroTask>

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the budget feature.
class BudgetRepository
{
public:
    // Both must outlive the repository.
    BudgetRepository(BackendClient *client, PreferencesStore *store);
    BudgetRepository(const BudgetRepository &) = delete;
    BudgetRepository &operator=(const BudgetRepository &) = delete;

    // The live table `budgets`, with its offline snapshot.
    CollectionSource watchBudgets() const;

    // Creates the budget of its account and month, or, when one exists, changes only that
    // budget's limit (its used amount stays). Of several budgets of the pair, the one with the
    // lowest id is changed, the same one the ledger's adjustments move.
    QCoro::Task<> setBudget(BudgetModel budget);

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
