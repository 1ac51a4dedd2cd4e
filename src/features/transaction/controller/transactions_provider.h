#pragma once

#include "core/state/model_collection.h"
#include "features/transaction/models/transaction_model.h"

// The live list of all transactions, newest first.
class TransactionsProvider : public ModelCollection<TransactionModel>
{
    Q_OBJECT
public:
    using ModelCollection::ModelCollection;
};
