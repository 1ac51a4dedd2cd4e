#include "features/investment/repository/investment_repository.h"

#include "core/state/snapshot_keys.h"

InvestmentRepository::InvestmentRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource InvestmentRepository::watchInvestments() const
{
    return tableCollectionSource(m_client, QStringLiteral("investments"), {}, m_store,
                                 SnapshotKeys::investments);
}
