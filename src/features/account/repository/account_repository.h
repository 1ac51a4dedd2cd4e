#pragma once

#include "core/state/collection_source.h"

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the account feature.
class AccountRepository
{
public:
    // Both must outlive the repository.
    AccountRepository(BackendClient *client, PreferencesStore *store);
    AccountRepository(const AccountRepository &) = delete;
    AccountRepository &operator=(const AccountRepository &) = delete;

    // The live table `accounts`, highest id first, with its offline snapshot.
    CollectionSource watchAccounts() const;

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
