#include "core/ledger/ledger_states.h"

#include "core/state/live_collection.h"

namespace {

void restartEach(const QList<ObservableState *> &states)
{
    for (ObservableState *state : states)
        state->restart();
}

} // namespace

void LedgerStates::restartAfterLedgerWrite() const
{
    restartEach({transactions, accounts, budgets, assetOverview});
}

void LedgerStates::restartAfterSave() const
{
    if (!transactions->followsStream())
        transactions->restart();
    restartEach({accounts, budgets, assetOverview});
}

void LedgerStates::restartAfterCashRefresh() const
{
    restartEach({accounts, assetOverview});
}

void LedgerStates::restartAfterReset() const
{
    restartEach({accounts, transactions, budgets, cashbacks, investments, assetOverview});
}
