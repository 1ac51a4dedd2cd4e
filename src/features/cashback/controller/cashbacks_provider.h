#pragma once

#include "core/state/model_collection.h"
#include "features/cashback/models/cashback_model.h"

// The live list of all cashbacks, newest first.
class CashbacksProvider : public ModelCollection<CashbackModel>
{
    Q_OBJECT
public:
    using ModelCollection::ModelCollection;
};
