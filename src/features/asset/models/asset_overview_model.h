#pragma once

#include "features/account/models/account_model.h"
#include "features/investment/models/investment_model.h"

#include <QList>

// The user's assets in two sums: the balances of all accounts and the current values of all
// holdings. Derived, never stored.
struct AssetOverviewModel
{
    double cashTotal = 0;
    double investmentTotal = 0;

    double netWorth() const { return cashTotal + investmentTotal; }

    // Each sum starts from 0 and adds in list order.
    static AssetOverviewModel fromLists(const QList<AccountModel> &accounts, const QList<InvestmentModel> &investments);

    friend bool operator==(const AssetOverviewModel &, const AssetOverviewModel &) = default;
};
