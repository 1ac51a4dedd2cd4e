#pragma once

#include "core/state/model_collection.h"
#include "features/investment/models/investment_model.h"

// The live list of all investments.
class InvestmentsProvider : public ModelCollection<InvestmentModel>
{
    Q_OBJECT
public:
    using ModelCollection::ModelCollection;
};
