#pragma once

#include "features/statistics/models/category_expense_model.h"
#include "features/statistics/models/monthly_trend_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QList>

// The statistics figures, computed from the whole transaction list in one pass. Only
// transactions of type "expense" count, each in the month of its local time.

// The text under which uncategorised spending is counted.
inline const QString uncategorisedExpense = QStringLiteral("其他");

// Spending per category (trimmed; blank or absent counts as "其他") in the given year and month,
// largest first; equal amounts keep the order in which their categories first occur. Categories
// whose total is not above zero are left out.
QList<CategoryExpenseModel> categoryExpenses(const QList<TransactionModel> &transactions, int year, int month);

// Spending per month key, oldest first, one entry for every month that has an expense
// (whatever its total).
QList<MonthlyTrendModel> monthlyTrend(const QList<TransactionModel> &transactions);
