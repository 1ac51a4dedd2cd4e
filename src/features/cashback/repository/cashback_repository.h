#pragma once

#include "core/state/collection_source.h"

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the cashback feature.
class CashbackRepository
{
public:
    // Both must outlive the repository.
    CashbackRepository(BackendClient *client, PreferencesStore *store);
    CashbackRepository(const CashbackRepository &) = delete;
    CashbackRepository &operator=(const CashbackRepository &) = delete;

    // The live table `cashback_records`, newest first, with its offline snapshot.
    CollectionSource watchCashbacks() const;

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
