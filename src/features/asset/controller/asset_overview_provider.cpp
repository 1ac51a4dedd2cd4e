/*
 * Derives the asset totals from two observable collections. Each source pairs a state, which tells
 * whether a list exists, with a function that fetches it, so the calculation does not depend on
 * the concrete providers.
 */
#include "features/asset/controller/asset_overview_provider.h"

#include "features/account/controller/accounts_provider.h"
#include "features/investment/controller/investments_provider.h"

AssetOverviewProvider::AssetOverviewProvider(Source<AccountModel> accounts, Source<InvestmentModel> investments,
                                             QObject *parent)
    : DerivedState(parent)
    , m_accounts(std::move(accounts))
    , m_investments(std::move(investments))
{
    addSource(m_accounts.state);
    addSource(m_investments.state);
    // The sources may already hold lists, so the first result is worked out here instead of at
    // their next change.
    recompute();
}

AssetOverviewProvider::AssetOverviewProvider(AccountsProvider *accounts, InvestmentsProvider *investments,
                                             QObject *parent)
    : AssetOverviewProvider(Source<AccountModel>{accounts, [accounts] { return accounts->value(); }},
                            Source<InvestmentModel>{investments, [investments] { return investments->value(); }},
                            parent)
{}

void AssetOverviewProvider::recompute()
{
    ObservableState *accounts = m_accounts.state;
    ObservableState *investments = m_investments.state;
    // Having a value is tested before the status, so a source that reports an error but still has
    // a list counts with that list.
    if (!accounts->hasValue() && !investments->hasValue()) {
        if (accounts->status() == Status::Error)
            markError(accounts->errorText());
        else if (investments->status() == Status::Error)
            markError(investments->errorText());
        return; // still loading: whatever was shown stays
    }
    const QList<AccountModel> accountList = accounts->hasValue() ? m_accounts.list() : QList<AccountModel>{};
    const QList<InvestmentModel> investmentList =
        investments->hasValue() ? m_investments.list() : QList<InvestmentModel>{};
    // Stored before markData, so that whatever reacts to the mark reads the new sums.
    m_value = AssetOverviewModel::fromLists(accountList, investmentList);
    markData();
}
