#pragma once

#include "core/state/collection_source.h"

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the investment feature.
class InvestmentRepository
{
public:
    // Both must outlive the repository.
    InvestmentRepository(BackendClient *client, PreferencesStore *store);
    InvestmentRepository(const InvestmentRepository &) = delete;
    InvestmentRepository &operator=(const InvestmentRepository &) = delete;

    // The live table `investments`, with its offline snapshot.
    CollectionSource watchInvestments() const;

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
