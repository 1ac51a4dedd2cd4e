#include "features/statistics/controller/monthly_trend_provider.h"

#include "features/statistics/models/expense_aggregation.h"
#include "features/transaction/controller/transactions_provider.h"

MonthlyTrendProvider::MonthlyTrendProvider(TransactionListSource transactions, QObject *parent)
    : DerivedState(parent)
    , m_transactions(std::move(transactions))
{
    addSource(m_transactions.state);
    recompute();
}

MonthlyTrendProvider::MonthlyTrendProvider(TransactionsProvider *transactions, QObject *parent)
    : MonthlyTrendProvider(
          TransactionListSource{transactions,
                                [transactions]() -> const QList<TransactionModel> & { return transactions->value(); }},
          parent)
{}

void MonthlyTrendProvider::recompute()
{
    if (!sourcesReady())
        return;
    m_value = monthlyTrend(m_transactions.list());
    markData();
}
