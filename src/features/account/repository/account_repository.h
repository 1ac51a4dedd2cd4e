#pragma once

#include "core/state/collection_source.h"
#include "features/account/models/account_model.h"

#include <QCoroTask>

#include <chrono>

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the account feature.
class AccountRepository
{
public:
    // How long each delete request of resetAllUserData() may take.
    static constexpr std::chrono::seconds resetStepTimeLimit{8};

    // Both must outlive the repository.
    AccountRepository(BackendClient *client, PreferencesStore *store);
    AccountRepository(const AccountRepository &) = delete;
    AccountRepository &operator=(const AccountRepository &) = delete;

    // The live table `accounts`, highest id first, with its offline snapshot.
    CollectionSource watchAccounts() const;

    // Inserts a new account (without id) and returns the id the backend gave it.
    QCoro::Task<qint64> createAccount(AccountModel account);
    // Rewrites the stored row of the account; false, and nothing sent, when it has no id.
    QCoro::Task<bool> updateAccount(AccountModel account);
    // Deletes the account; the backend deletes its budgets with it and keeps its transactions.
    // Returns the id.
    QCoro::Task<qint64> deleteAccount(qint64 id);

    // Removes the offline snapshots of all five collections. Throws AppError when the store fails.
    QCoro::Task<> clearLocalCache();

    // Deletes every row of the signed-in user, the rows that refer to others before those they
    // refer to (cashback_records, transactions, budgets, investments, accounts), each request
    // within resetStepTimeLimit, then clears the snapshots. The first failure ends it (an
    // exceeded limit as AppError::timeout) and leaves the snapshots in place; running it again
    // continues the job. Without a session: AppError "用户未登录，无法重置财务数据", nothing sent.
    QCoro::Task<> resetAllUserData();

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
