#pragma once

#include <QList>

class LiveCollection;
class ObservableState;

// The program's live collections of the ledger and the asset overview derived from them, and
// which of them each kind of change restarts, so that they start again from the snapshots the
// change has just rewritten. One function per event; screens call them through the functions
// the program's root hands them, never with a list of their own.
struct LedgerStates
{
    LiveCollection *transactions = nullptr;
    ObservableState *accounts = nullptr;
    ObservableState *budgets = nullptr;
    ObservableState *cashbacks = nullptr;
    ObservableState *investments = nullptr;
    ObservableState *assetOverview = nullptr;

    // A transaction was deleted, or the ledger tab was pulled to refresh: the transactions,
    // accounts and budgets, then the overview.
    void restartAfterLedgerWrite() const;
    // A transaction was saved: the accounts and budgets, then the overview. The transactions
    // only when they do not follow their change stream: one that does already holds the saved
    // row, merged in by the save, and a restart would only read the table again.
    void restartAfterSave() const;
    // The asset overview's cash tab was pulled to refresh: the accounts and the overview.
    void restartAfterCashRefresh() const;
    // All financial data was reset, or the offline snapshots cleared: every collection, then
    // the overview.
    void restartAfterReset() const;
};
