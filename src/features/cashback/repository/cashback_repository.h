#pragma once

#include "core/ledger/ledger_adjustments.h"
#include "core/state/collection_source.h"
#include "features/cashback/models/cashback_model.h"

#include <QCoroTask>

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

    // Books a cashback for an expense: stores the record, raises the receiving account's
    // balance and lowers the used amount of the budget the expense charged (its paying account
    // in the month of its local time; no budget, no change). Throws AppError "Transaction not
    // found" or "Not an expense", and a backend error when the receiving account does not
    // exist, before anything is written. A failure after the record was stored takes back
    // what was done so far, as far as the backend allows, and rethrows.
    QCoro::Task<> recordCashback(CashbackModel cashback);

    // Takes a booked cashback back: lowers the receiving account's balance (skipped when the
    // account is gone), gives the expense's budget its usage back, then deletes the record.
    // Does nothing for a record without id.
    QCoro::Task<> deleteCashback(CashbackModel cashback);

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
    LedgerAdjustments m_adjustments;
};
