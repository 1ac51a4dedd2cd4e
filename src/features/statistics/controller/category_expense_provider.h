#pragma once

#include "core/state/derived_state.h"
#include "features/statistics/controller/transaction_list_source.h"
#include "features/statistics/models/category_expense_model.h"

#include <QDate>

class TransactionsProvider;

// The spending per category of one month, recomputed whenever the transactions change. It is
// loading while they are, carries their error when they fail, and otherwise holds the list.
class CategoryExpenseProvider : public DerivedState
{
    Q_OBJECT
public:
    // Only the year and the month of `month` are used. The source must outlive the provider.
    CategoryExpenseProvider(TransactionListSource transactions, QDate month, QObject *parent = nullptr);
    CategoryExpenseProvider(TransactionsProvider *transactions, QDate month, QObject *parent = nullptr);

    const QList<CategoryExpenseModel> &value() const { return m_value; }
    QDate month() const { return m_month; }

protected:
    void recompute() override;

private:
    TransactionListSource m_transactions;
    QDate m_month;
    QList<CategoryExpenseModel> m_value;
};
