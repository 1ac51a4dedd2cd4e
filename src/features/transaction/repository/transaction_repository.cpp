#include "features/transaction/repository/transaction_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/state/collection_snapshot.h"
#include "core/state/snapshot_keys.h"

namespace {

bool hasIdAboveSnapshotLimit(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    return id.isDouble() && id.toDouble() > 2000000000000.0;
}

} // namespace

TransactionRepository::TransactionRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource TransactionRepository::watchTransactions() const
{
    CollectionSource source = tableCollectionSource(m_client, QStringLiteral("transactions"),
                                                    {QStringLiteral("time"), true}, m_store,
                                                    SnapshotKeys::transactions);
    source.dropFromSnapshot = hasIdAboveSnapshotLimit;
    return source;
}

QCoro::Task<> TransactionRepository::refreshAllCaches()
{
    // The three reads run side by side: each task starts at once; then wait for all of them.
    const QueryBuilder accountsQuery = m_client->from(QStringLiteral("accounts")).select().orderDesc(QStringLiteral("id"));
    const QueryBuilder budgetsQuery = m_client->from(QStringLiteral("budgets")).select();
    const QueryBuilder transactionsQuery =
        m_client->from(QStringLiteral("transactions")).select().orderDesc(QStringLiteral("time"));
    QCoro::Task<QJsonArray> accountsRead = accountsQuery.list();
    QCoro::Task<QJsonArray> budgetsRead = budgetsQuery.list();
    QCoro::Task<QJsonArray> transactionsRead = transactionsQuery.list();
    PreferencesStore *store = m_store;
    try {
        const QJsonArray accounts = co_await std::move(accountsRead);
        const QJsonArray budgets = co_await std::move(budgetsRead);
        const QJsonArray transactions = co_await std::move(transactionsRead);

        co_await saveSnapshot(store, SnapshotKeys::accounts, accounts);
        co_await saveSnapshot(store, SnapshotKeys::budgets, budgets);
        co_await saveSnapshot(store, SnapshotKeys::transactions, transactions);
    } catch (const AppError &) {
        // Nothing to report: the collections go on from their streams.
    }
}
