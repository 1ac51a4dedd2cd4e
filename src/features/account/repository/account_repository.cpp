#include "features/account/repository/account_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"
#include "core/store/preferences_store.h"

namespace {

// Rows that refer to other rows go before the rows they refer to, accounts last.
QStringList resetOrder()
{
    return {LedgerTables::cashbacks().name, LedgerTables::transactions().name, LedgerTables::budgets().name,
            LedgerTables::investments().name, LedgerTables::accounts().name};
}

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
    const QJsonObject row = co_await m_client->from(LedgerTables::accounts().name)
                                .insert(account.toJson())
                                .select(QStringLiteral("id"))
                                .single();
    co_return row.value(QStringLiteral("id")).toInteger();
}

QCoro::Task<bool> AccountRepository::updateAccount(AccountModel account)
{
    if (!account.id())
        co_return false;
    co_await m_client->from(LedgerTables::accounts().name)
        .update(account.toJson())
        .eq(QStringLiteral("id"), *account.id())
        .execute();
    co_return true;
}

QCoro::Task<qint64> AccountRepository::deleteAccount(qint64 id)
{
    co_await m_client->from(LedgerTables::accounts().name).remove().eq(QStringLiteral("id"), id).execute();
    co_return id;
}

QCoro::Task<> AccountRepository::clearLocalCache()
{
    for (const CollectionTable &table : LedgerTables::all())
        co_await m_store->remove(table.snapshotKey);
}

QCoro::Task<> AccountRepository::resetAllUserData()
{
    const QString userId = m_client->currentUserId();
    if (userId.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("用户未登录，无法重置财务数据"));

    const QStringList tables = resetOrder();
    for (const QString &table : tables)
        co_await m_client->from(table)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .timeout(resetStepTimeLimit)
            .execute();
    co_await clearLocalCache();
}
