#pragma once

#include "core/state/model_collection.h"
#include "features/account/models/account_model.h"

// The live list of all accounts, highest id first.
class AccountsProvider : public ModelCollection<AccountModel>
{
    Q_OBJECT
public:
    using ModelCollection::ModelCollection;
};
