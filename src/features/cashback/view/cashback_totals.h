#pragma once

#include "features/cashback/models/cashback_model.h"

#include <QDate>
#include <QList>

// The two sums of the cashback banner.
struct CashbackTotals
{
    double month = 0; // the records whose local time falls in the year and month of `today`
    double total = 0; // every record

    static CashbackTotals of(const QList<CashbackModel> &cashbacks, QDate today);
};
