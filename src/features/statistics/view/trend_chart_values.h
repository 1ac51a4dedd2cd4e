#pragma once

#include "features/statistics/models/monthly_trend_model.h"

#include <QList>
#include <QString>

// The scales and texts of the trend charts, for the month list T (oldest first).

// 1.2 times the largest amount, or 100 when no amount is above 0: where the value axis ends.
double trendTop(const QList<MonthlyTrendModel> &trend);

// Where the line chart's horizontal axis ends: at the last month's position (0 for one month or
// none), so that each month has a slot of its own, as in the bar chart.
double trendLineEnd(qsizetype months);

// The label of a position on the horizontal axis: the month number ("08" of "2026-08") of the
// entry at the position truncated towards zero; empty before the first and after the last.
QString trendMonthLabel(const QList<MonthlyTrendModel> &trend, double position);

// The tooltip over a month's point or bar: "2026年08月" and "¥ 300.00" on a second line.
QString trendTooltip(const MonthlyTrendModel &month);
