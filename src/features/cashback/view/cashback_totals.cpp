#include "features/cashback/view/cashback_totals.h"

CashbackTotals CashbackTotals::of(const QList<CashbackModel> &cashbacks, QDate today)
{
    CashbackTotals totals;
    for (const CashbackModel &cashback : cashbacks) {
        const QDate day = cashback.time().localDate();
        if (day.year() == today.year() && day.month() == today.month())
            totals.month += cashback.cashbackAmount();
        totals.total += cashback.cashbackAmount();
    }
    return totals;
}
