#pragma once

#include "core/ledger/ledger_adjustments.h"
#include "core/state/collection_source.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>

#include <optional>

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

    // Stores a transaction and moves the balances and budget usage it affects: an edit (with
    // the transaction as it was) through updateTransaction(), a new one through the record
    // operation of its type; then refreshes the snapshots (see refreshCachesAfterWrite()). Returns the stored transaction (an
    // edit: the one given). Throws AppError::invalidArgument "Unknown transaction type: <type>"
    // for a new transaction of another type, before anything is written.
    QCoro::Task<TransactionModel> saveTransaction(bool isEdit, std::optional<TransactionModel> before,
                                                  TransactionModel transaction);

    // Insert a new transaction of their type and apply its effects; return it as stored, with
    // its id. Throw AppError::invalidArgument before anything is written when the type or the
    // accounts the type needs are wrong.
    QCoro::Task<TransactionModel> recordExpense(TransactionModel transaction);
    QCoro::Task<TransactionModel> recordIncome(TransactionModel transaction);
    QCoro::Task<TransactionModel> recordTransfer(TransactionModel transaction);

    // Reverts the effects of `before`, applies those of `after`, rewrites the stored row (fields
    // that `after` leaves empty are cleared) and refreshes the snapshots. Does nothing when
    // `after` has no id.
    QCoro::Task<> updateTransaction(TransactionModel before, TransactionModel after);

    // Removes the transaction from the transactions snapshot; an id above 1000000000000 names
    // an entry that exists only there, so nothing else happens. Otherwise takes the transaction's
    // cashback back (off the receiving accounts, and back onto the budget it had lowered),
    // reverts the transaction's effects, deletes its row (the backend removes its cashback rows
    // with it) and refreshes the snapshots. Does nothing for a transaction without id.
    QCoro::Task<> deleteTransaction(TransactionModel transaction);

private:
    // The snapshots after a save: the accounts and budgets, which the save's adjustments moved,
    // read again; the transactions only when no stream follows the table. A followed table
    // already holds the written row (insertTransaction() and writeEdit() merge it into the
    // streams), and the collection that follows it writes its snapshot itself, without a read.
    QCoro::Task<> refreshCachesAfterWrite();
    // Reads the tables side by side, then writes their snapshots in the order given.
    QCoro::Task<> refreshCaches(QList<CollectionTable> tables);
    QCoro::Task<TransactionModel> insertTransaction(TransactionModel transaction);
    // updateTransaction() without the refresh.
    QCoro::Task<> writeEdit(TransactionModel before, TransactionModel after);
    QCoro::Task<> applyTransactionEffects(TransactionModel transaction, bool revert);
    QCoro::Task<> removeFromSnapshot(qint64 id);
    QCoro::Task<> takeBackCashback(TransactionModel expense);

    BackendClient *m_client;
    PreferencesStore *m_store;
    LedgerAdjustments m_adjustments;
};
