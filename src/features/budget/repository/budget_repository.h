#pragma once

#include "core/state/collection_source.h"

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

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
