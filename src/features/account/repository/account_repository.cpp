#include "features/account/repository/account_repository.h"

#include "core/state/snapshot_keys.h"

AccountRepository::AccountRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource AccountRepository::watchAccounts() const
{
    return tableCollectionSource(m_client, QStringLiteral("accounts"), {QStringLiteral("id"), true}, m_store,
                                 SnapshotKeys::accounts);
}
