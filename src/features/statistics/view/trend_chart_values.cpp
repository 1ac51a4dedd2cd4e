/*
 * Derives the trend charts' axis ends, month labels and tooltips from the month list, without
 * keeping any state.
 */
#include "features/statistics/view/trend_chart_values.h"

#include "core/format/money_text.h"
#include "core/time/date_text.h"

#include <cmath>

double trendTop(const QList<MonthlyTrendModel> &trend)
{
    double largest = 0;
    for (const MonthlyTrendModel &month : trend)
        largest = qMax(largest, month.amount());
    // A largest month of 300 ends the axis at 360, leaving room above the highest point.
    return largest > 0 ? largest * 1.2 : 100;
}

double trendLineEnd(qsizetype months)
{
    return months >= 2 ? double(months - 1) : 0;
}

QString trendMonthLabel(const QList<MonthlyTrendModel> &trend, double position)
{
    const double truncated = std::trunc(position);
    // The negated comparison also turns away NaN, before the cast to an index. With two months,
    // 1.9 labels entry 1 and 2.0 gives an empty text.
    if (!(truncated >= 0) || truncated >= double(trend.size()))
        return {};
    return trend.at(qsizetype(truncated)).month().mid(5);
}

QString trendTooltip(const MonthlyTrendModel &month)
{
    return DateText::monthTitleOfKey(month.month()) + u'\n' + moneyText(month.amount(), MoneyPrefix::YenAndBlank);
}
