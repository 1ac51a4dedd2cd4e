#include "features/cashback/repository/cashback_repository.h"

#include "core/state/snapshot_keys.h"

CashbackRepository::CashbackRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource CashbackRepository::watchCashbacks() const
{
    return tableCollectionSource(m_client, QStringLiteral("cashback_records"), {QStringLiteral("time"), true}, m_store,
                                 SnapshotKeys::cashbacks);
}
