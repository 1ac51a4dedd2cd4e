#pragma once

#include "core/state/collection_source.h"

#include <QCoroTask>

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the transaction feature.
class TransactionRepository
{
public:
    // Both must outlive the repository.
    TransactionRepository(BackendClient *client, PreferencesStore *store);
    TransactionRepository(const TransactionRepository &) = delete;
    TransactionRepository &operator=(const TransactionRepository &) = delete;

    // The live table `transactions`, newest first, with its offline snapshot. Loading the
    // snapshot drops the rows whose id is a number above 2000000000000.
    CollectionSource watchTransactions() const;

    // Rewrites the snapshots of accounts, budgets and transactions from one read of each table,
    // so that restarted collections show the new data at once. Fails silently: a snapshot
    // written before a failure stays written.
    QCoro::Task<> refreshAllCaches();

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
