#pragma once

#include "core/state/observable_state.h"
#include "features/transaction/models/transaction_model.h"

#include <QList>

#include <functional>

// What a statistics state is computed from: the transactions collection's state and its
// current list (read only while the state has a value).
struct TransactionListSource
{
    ObservableState *state;
    std::function<const QList<TransactionModel> &()> list;
};
