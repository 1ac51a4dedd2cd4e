#pragma once

#include "core/state/derived_state.h"
#include "features/asset/models/asset_overview_model.h"

#include <functional>

class AccountsProvider;
class InvestmentsProvider;

// The asset overview, recomputed whenever the accounts or the investments change.
//
// While neither collection holds a list it is in error with the accounts' error, else with the
// investments' error, else loading. As soon as one holds a list it holds data, the other
// counting as empty, so the cash total shows while the holdings are still loading.
class AssetOverviewProvider : public DerivedState
{
    Q_OBJECT
    Q_PROPERTY(double cashTotal READ cashTotal NOTIFY changed)
    Q_PROPERTY(double investmentTotal READ investmentTotal NOTIFY changed)
    Q_PROPERTY(double netWorth READ netWorth NOTIFY changed)

public:
    // A source: its state, and its current list (read only while the state has a value).
    template<typename Model>
    struct Source
    {
        ObservableState *state;
        std::function<QList<Model>()> list;
    };

    AssetOverviewProvider(Source<AccountModel> accounts, Source<InvestmentModel> investments,
                          QObject *parent = nullptr);
    // The two live collections must outlive the provider.
    AssetOverviewProvider(AccountsProvider *accounts, InvestmentsProvider *investments, QObject *parent = nullptr);

    const AssetOverviewModel &value() const { return m_value; }
    double cashTotal() const { return m_value.cashTotal; }
    double investmentTotal() const { return m_value.investmentTotal; }
    double netWorth() const { return m_value.netWorth(); }

protected:
    void recompute() override;

private:
    Source<AccountModel> m_accounts;
    Source<InvestmentModel> m_investments;
    AssetOverviewModel m_value;
};
