#pragma once

#include "core/state/derived_state.h"
#include "features/statistics/controller/transaction_list_source.h"
#include "features/statistics/models/monthly_trend_model.h"

class TransactionsProvider;

// The spending per month over all recorded time, recomputed whenever the transactions change.
// It is loading while they are, carries their error when they fail, and otherwise holds the list.
class MonthlyTrendProvider : public DerivedState
{
    Q_OBJECT
public:
    // The source must outlive the provider.
    explicit MonthlyTrendProvider(TransactionListSource transactions, QObject *parent = nullptr);
    explicit MonthlyTrendProvider(TransactionsProvider *transactions, QObject *parent = nullptr);

    const QList<MonthlyTrendModel> &value() const { return m_value; }

protected:
    void recompute() override;

private:
    TransactionListSource m_transactions;
    QList<MonthlyTrendModel> m_value;
};
