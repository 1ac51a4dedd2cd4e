#pragma once

#include <QList>

class ObservableState;

// The program's live collections of the ledger and the asset overview derived from them, and
// which of them each kind of change restarts, so that they start again from the snapshots the
// change has just rewritten. One function per event; screens call them through the functions
// the program's root hands them, never with a list of their own.
struct LedgerStates
{
    ObservableState *transactions = nullptr;
    ObservableState *accounts = nullptr;
    ObservableState *budgets = nullptr;
    ObservableState *cashbacks = nullptr;
    ObservableState *investments = nullptr;
    ObservableState *assetOverview = nullptr;

    // A transaction was saved or deleted, or the ledger tab was pulled to refresh: the
    // transactions, accounts and budgets, then the overview.
    void restartAfterLedgerWrite() const;
    // The asset overview's cash tab was pulled to refresh: the accounts and the overview.
    void restartAfterCashRefresh() const;
    // All financial data was reset, or the offline snapshots cleared: every collection, then
    // the overview.
    void restartAfterReset() const;
};
