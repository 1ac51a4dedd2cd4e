#include "features/budget/repository/budget_repository.h"

#include "core/state/snapshot_keys.h"

BudgetRepository::BudgetRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource BudgetRepository::watchBudgets() const
{
    return tableCollectionSource(m_client, QStringLiteral("budgets"), {}, m_store,
                                 SnapshotKeys::budgets);
}
