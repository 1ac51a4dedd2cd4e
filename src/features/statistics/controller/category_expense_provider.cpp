#include "features/statistics/controller/category_expense_provider.h"

#include "features/statistics/models/expense_aggregation.h"
#include "features/transaction/controller/transactions_provider.h"

CategoryExpenseProvider::CategoryExpenseProvider(TransactionListSource transactions, QDate month, QObject *parent)
    : DerivedState(parent)
    , m_transactions(std::move(transactions))
    , m_month(month.year(), month.month(), 1)
{
    addSource(m_transactions.state);
    recompute();
}

CategoryExpenseProvider::CategoryExpenseProvider(TransactionsProvider *transactions, QDate month, QObject *parent)
    : CategoryExpenseProvider(
          TransactionListSource{transactions,
                                [transactions]() -> const QList<TransactionModel> & { return transactions->value(); }},
          month, parent)
{}

void CategoryExpenseProvider::recompute()
{
    if (!sourcesReady())
        return;
    m_value = categoryExpenses(m_transactions.list(), m_month.year(), m_month.month());
    markData();
}
