/*
 * Adds balances and holding values into separate totals: balances of 100 and 250.5 with no
 * holdings give 350.5 and 0.
 */
#include "features/asset/models/asset_overview_model.h"

AssetOverviewModel AssetOverviewModel::fromLists(const QList<AccountModel> &accounts,
                                                 const QList<InvestmentModel> &investments)
{
    AssetOverviewModel overview;
    for (const AccountModel &account : accounts)
        overview.cashTotal += account.balance();
    for (const InvestmentModel &investment : investments)
        overview.investmentTotal += investment.currentValue();
    return overview;
}
