#include "features/account/repository/account_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"
#include "core/state/snapshot_keys.h"
#include "core/store/preferences_store.h"

namespace {

const QString accountsTable = QStringLiteral("accounts");

// Rows that refer to other rows go before the rows they refer to, accounts last.
const QStringList resetOrder{QStringLiteral("cashback_records"), QStringLiteral("transactions"),
                             QStringLiteral("budgets"), QStringLiteral("investments"), accountsTable};

} // namespace

AccountRepository::AccountRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{}

CollectionSource AccountRepository::watchAccounts() const
{
    return tableCollectionSource(m_client, LedgerTables::accounts(), m_store);
}

QCoro::Task<qint64> AccountRepository::createAccount(AccountModel account)
{
    const QJsonObject row =
        co_await m_client->from(accountsTable).insert(account.toJson()).select(QStringLiteral("id")).single();
    co_return row.value(QStringLiteral("id")).toInteger();
}

QCoro::Task<bool> AccountRepository::updateAccount(AccountModel account)
{
    if (!account.id())
        co_return false;
    co_await m_client->from(accountsTable).update(account.toJson()).eq(QStringLiteral("id"), *account.id()).execute();
    co_return true;
}

QCoro::Task<qint64> AccountRepository::deleteAccount(qint64 id)
{
    co_await m_client->from(accountsTable).remove().eq(QStringLiteral("id"), id).execute();
    co_return id;
}

QCoro::Task<> AccountRepository::clearLocalCache()
{
    const QStringList keys{SnapshotKeys::accounts, SnapshotKeys::transactions, SnapshotKeys::budgets,
                           SnapshotKeys::cashbacks, SnapshotKeys::investments};
    for (const QString &key : keys)
        co_await m_store->remove(key);
}

QCoro::Task<> AccountRepository::resetAllUserData()
{
    const QString userId = m_client->currentUserId();
    if (userId.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("用户未登录，无法重置财务数据"));

    for (const QString &table : resetOrder)
        co_await m_client->from(table)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .timeout(resetStepTimeLimit)
            .execute();
    co_await clearLocalCache();
}
