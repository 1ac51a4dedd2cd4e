#include "features/transaction/repository/transaction_repository.h"

#include "core/async/await_all.h"
#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"
#include "core/ledger/transaction_types.h"
#include "core/state/collection_snapshot.h"
#include "core/store/preferences_store.h"
#include "features/cashback/models/cashback_model.h"
#include "features/transaction/models/transaction_effects.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <vector>

namespace {

// Entries with such ids were made on this device only and never reached the backend.
constexpr qint64 snapshotOnlyIdFloor = 1000000000000;

bool hasIdAboveSnapshotLimit(const JsonRow &row)
{
    const RowValue id = row.value(QLatin1String("id"));
    return id.kind == RowValue::Kind::Number && id.number > 2000000000000.0;
}

} // namespace

TransactionRepository::TransactionRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
    , m_adjustments(client)
{}

CollectionSource TransactionRepository::watchTransactions() const
{
    CollectionSource source = tableCollectionSource(m_client, LedgerTables::transactions(), m_store);
    source.dropFromSnapshot = hasIdAboveSnapshotLimit;
    return source;
}

QCoro::Task<> TransactionRepository::refreshAllCaches()
{
    return refreshCaches({LedgerTables::accounts(), LedgerTables::budgets(), LedgerTables::transactions()});
}

QCoro::Task<> TransactionRepository::refreshCaches(QList<CollectionTable> tables)
{
    // The reads run side by side: each task starts at once; then wait for all of them.
    std::vector<QCoro::Task<QJsonArray>> reads;
    for (const CollectionTable &table : tables)
        reads.push_back(orderedRead(m_client, table).list());
    // The repository may be gone by the time the reads answer; the store is checked as it is used.
    const QPointer<PreferencesStore> store = m_store;
    try {
        QList<QJsonArray> results;
        for (QCoro::Task<QJsonArray> &read : reads)
            results.append(co_await std::move(read));
        for (qsizetype i = 0; i < tables.size(); ++i)
            co_await saveSnapshot(store, tables.at(i).snapshotKey, results.at(i));
    } catch (const AppError &) {
        // Nothing to report: the collections go on from their streams.
    }
}

QCoro::Task<> TransactionRepository::refreshCachesAfterWrite()
{
    // A followed transactions table has its snapshot rewritten by the collection that follows
    // it, which already holds the written row: only an unfollowed one is read again.
    if (m_client->followsTable(LedgerTables::transactions().name))
        return refreshCaches({LedgerTables::accounts(), LedgerTables::budgets()});
    return refreshAllCaches();
}

QCoro::Task<TransactionModel> TransactionRepository::saveTransaction(bool isEdit,
                                                                     std::optional<TransactionModel> before,
                                                                     TransactionModel transaction)
{
    TransactionModel stored = transaction;
    if (isEdit && before)
        co_await writeEdit(*before, transaction);
    else if (transaction.type() == TransactionTypes::expense)
        stored = co_await recordExpense(transaction);
    else if (transaction.type() == TransactionTypes::income)
        stored = co_await recordIncome(transaction);
    else if (transaction.type() == TransactionTypes::transfer)
        stored = co_await recordTransfer(transaction);
    else
        throw AppError::invalidArgument(QStringLiteral("Unknown transaction type: ") + transaction.type());

    co_await refreshCachesAfterWrite();
    co_return stored;
}

QCoro::Task<TransactionModel> TransactionRepository::recordExpense(TransactionModel transaction)
{
    if (transaction.type() != TransactionTypes::expense)
        throw AppError::invalidArgument(QStringLiteral("Type must be expense"));
    if (!transaction.fromAccount())
        throw AppError::invalidArgument(QStringLiteral("Expense must specify fromAccount"));
    co_return co_await insertTransaction(std::move(transaction));
}

QCoro::Task<TransactionModel> TransactionRepository::recordIncome(TransactionModel transaction)
{
    if (transaction.type() != TransactionTypes::income)
        throw AppError::invalidArgument(QStringLiteral("Type must be income"));
    if (!transaction.toAccount())
        throw AppError::invalidArgument(QStringLiteral("Income must specify toAccount"));
    co_return co_await insertTransaction(std::move(transaction));
}

QCoro::Task<TransactionModel> TransactionRepository::recordTransfer(TransactionModel transaction)
{
    if (transaction.type() != TransactionTypes::transfer)
        throw AppError::invalidArgument(QStringLiteral("Type must be transfer"));
    if (!transaction.fromAccount() || !transaction.toAccount())
        throw AppError::invalidArgument(QStringLiteral("Transfer must specify both fromAccount and toAccount"));
    co_return co_await insertTransaction(std::move(transaction));
}

QCoro::Task<TransactionModel> TransactionRepository::insertTransaction(TransactionModel transaction)
{
    const QJsonObject row =
        co_await m_client->from(LedgerTables::transactions().name).insert(transaction.toJson()).select().single();
    const TransactionModel stored = TransactionModel::fromJson(row);
    m_client->mergeWrittenRow(LedgerTables::transactions().name, row);
    co_await applyTransactionEffects(stored, false);
    co_return stored;
}

QCoro::Task<> TransactionRepository::updateTransaction(TransactionModel before, TransactionModel after)
{
    if (!after.id())
        co_return;
    co_await writeEdit(std::move(before), std::move(after));
    co_await refreshCachesAfterWrite();
}

QCoro::Task<> TransactionRepository::writeEdit(TransactionModel before, TransactionModel after)
{
    if (!after.id())
        co_return;
    co_await applyTransactionEffects(before, true);
    co_await applyTransactionEffects(after, false);
    // The whole row: what the edit left empty is written as null, so the stored row does not keep
    // a value (say the budget mark of a transfer) that the effects were no longer computed from.
    const QJsonArray rows = co_await m_client->from(LedgerTables::transactions().name)
                                .update(after.toJsonWithNulls())
                                .eq(QStringLiteral("id"), *after.id())
                                .select()
                                .list();
    for (const QJsonValue &row : rows)
        m_client->mergeWrittenRow(LedgerTables::transactions().name, row.toObject());
}

QCoro::Task<> TransactionRepository::deleteTransaction(TransactionModel transaction)
{
    if (!transaction.id())
        co_return;
    const qint64 id = *transaction.id();

    co_await removeFromSnapshot(id);
    if (id > snapshotOnlyIdFloor)
        co_return;

    // Read before the row goes: the backend deletes the cashback rows with their expense.
    co_await takeBackCashback(transaction);
    co_await applyTransactionEffects(transaction, true);
    co_await m_client->from(LedgerTables::transactions().name).remove().eq(QStringLiteral("id"), id).execute();
    co_await refreshAllCaches();
}

QCoro::Task<> TransactionRepository::removeFromSnapshot(qint64 id)
{
    const auto isDeleted = [id](const JsonRow &row) { return row.value(QLatin1String("id")).integer == id; };
    const QPointer<PreferencesStore> store = m_store;
    try {
        const std::optional<QByteArray> text = co_await store->getUtf8Text(LedgerTables::transactions().snapshotKey);
        if (!text)
            co_return;
        const std::optional<DecodedSnapshot> snapshot =
            co_await QtConcurrent::run(decodeSnapshot, *text, std::function<bool(const JsonRow &)>(isDeleted));
        if (snapshot && snapshot->shortened)
            co_await saveSnapshot(store, LedgerTables::transactions().snapshotKey, snapshot->rows);
    } catch (const AppError &) {
        // The snapshot is only a copy; the deletion goes on and the next refresh rewrites it.
    }
}

QCoro::Task<> TransactionRepository::takeBackCashback(TransactionModel expense)
{
    try {
        const QJsonArray rows = co_await m_client->from(LedgerTables::cashbacks().name)
                                    .select()
                                    .eq(QStringLiteral("expense_transaction_id"), *expense.id())
                                    .list();
        for (const QJsonValue &row : rows) {
            const CashbackModel cashback = CashbackModel::fromJson(row.toObject());
            if (cashback.cashbackAmount() <= 0)
                continue;
            // Undo both effects of booking the cashback: the money paid in and the budget
            // usage it lowered, which reverting the expense alone would leave lowered.
            co_await m_adjustments.adjustAccountBalance(cashback.receiveAccount(), -cashback.cashbackAmount());
            if (expense.fromAccount()) {
                co_await m_adjustments.adjustBudgetUsedAmount(*expense.fromAccount(), expense.time(),
                                                              cashback.cashbackAmount());
            }
        }
    } catch (const AppError &) {
        // A cashback that cannot be taken back does not keep the expense from being deleted.
    }
}

QCoro::Task<> TransactionRepository::applyTransactionEffects(TransactionModel transaction, bool revert)
{
    const TransactionEffects effects = TransactionEffects::of(transaction, revert);
    // Each adjustment starts as it is created; they run side by side.
    std::vector<QCoro::Task<>> adjustments;
    for (const TransactionEffects::Balance &balance : effects.balances)
        adjustments.push_back(m_adjustments.adjustAccountBalance(balance.accountId, balance.change));
    for (const TransactionEffects::Budget &budget : effects.budgets)
        adjustments.push_back(m_adjustments.adjustBudgetUsedAmount(budget.accountId, budget.month, budget.change));
    co_await awaitAll(std::move(adjustments));
}
