#pragma once

#include "core/ledger/ledger_adjustments.h"
#include "features/account/models/account_model.h"
#include "features/import/models/duplicate_finder.h"
#include "features/import/models/import_choices.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>

#include <functional>

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the import: the remembered choices, the ledger as the
// duplicate rule sees it, booking a batch and undoing one.
class ImportRepository
{
public:
    // Rows written per request: a progress step, and a request body of some 150 kB.
    static constexpr int rowsPerRequest = 500;

    // Both must outlive the repository.
    ImportRepository(BackendClient *client, PreferencesStore *store);
    ImportRepository(const ImportRepository &) = delete;
    ImportRepository &operator=(const ImportRepository &) = delete;

    // The choices remembered on this computer ("import_choices"); none yet, or unreadable,
    // gives empty choices.
    QCoro::Task<ImportChoices> loadChoices() const;
    QCoro::Task<> saveChoices(ImportChoices choices) const;

    // The user's accounts as the backend has them now, newest first.
    QCoro::Task<QList<AccountModel>> accounts() const;

    // Every booked transaction as the duplicate rule compares it, read from the backend.
    QCoro::Task<QList<DuplicateFinder::Entry>> bookedEntries() const;

    // Books the transactions as the batch `batchId`: their rows, each with the batch id, in
    // requests of rowsPerRequest, then their balance and budget effects as one adjustment per
    // account and per budget month, with the same rules as entering them one by one. `progress`
    // hears the number of rows written after each request; `cancelled` is asked before each.
    // Gives false when cancelled: the rows written so far are deleted again and nothing stays
    // booked. A failure deletes them too, takes back the adjustments made, and is rethrown.
    QCoro::Task<bool> book(QString batchId, QList<TransactionModel> transactions, std::function<void(int)> progress,
                           std::function<bool()> cancelled) const;

    // Removes the transactions of the batch and takes back their balance and budget effects,
    // and those of cashback booked for them, as deleting each would. Does nothing for a batch
    // without transactions.
    QCoro::Task<> undo(QString batchId) const;

private:
    QCoro::Task<QSet<QPair<qint64, QString>>> existingBudgets() const;
    QCoro::Task<> deleteBatch(QString batchId) const;

    BackendClient *m_client;
    PreferencesStore *m_store;
    LedgerAdjustments m_adjustments;
};
