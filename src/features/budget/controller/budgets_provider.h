#pragma once

#include "core/state/model_collection.h"
#include "features/budget/models/budget_model.h"

// The live list of all budgets.
class BudgetsProvider : public ModelCollection<BudgetModel>
{
    Q_OBJECT
public:
    using ModelCollection::ModelCollection;
};
