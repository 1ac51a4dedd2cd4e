#pragma once

#include "core/view/ring_chart_model.h"
#include "features/statistics/models/category_expense_model.h"

#include <QList>

// The ring chart's sections and legend rows of one month's category list, in its order: the
// category's colour, its share of the month as the section's label ("33.3%"), its name, and
// its amount as "¥ 12.00".
QList<RingChartModel::Section> categorySections(const QList<CategoryExpenseModel> &categories);

// An amount's share of the total with one decimal and "%"; a total of 0 counts as 1.
QString shareLabel(double amount, double total);
