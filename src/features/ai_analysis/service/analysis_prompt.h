#pragma once

#include "features/budget/models/budget_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QList>
#include <QString>

#include <optional>

// The Chinese prompt of the monthly check-up: the budgets (every one in the list, when the
// list is there) and the first 50 transactions (newest first, when the list is there), then
// the request for an analysis. A list that has not loaded yet is passed as nothing and its
// section is left out; an empty list keeps its heading.
QString buildAnalysisPrompt(const std::optional<QList<BudgetModel>> &budgets,
                            const std::optional<QList<TransactionModel>> &transactions);
