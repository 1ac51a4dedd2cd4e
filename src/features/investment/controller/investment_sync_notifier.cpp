/*
 * Revalues investments from current fund prices and stores the result. syncAllNavs() raises the
 * syncing flag, lets revalue() build the whole new list, and saves it with a single repository
 * call, so an exception during the fetches leaves nothing written.
 */
#include "features/investment/controller/investment_sync_notifier.h"

#include "features/investment/repository/investment_repository.h"
#include "features/investment/services/fund_api_service.h"

InvestmentSyncNotifier::InvestmentSyncNotifier(InvestmentRepository *repository, const FundApiService *funds,
                                               QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_funds(funds)
{}

QCoro::Task<> InvestmentSyncNotifier::syncAllNavs(QList<InvestmentModel> investments)
{
    setSyncing(true);
    try {
        const QList<InvestmentModel> revalued = co_await revalue(std::move(investments));
        co_await m_repository->updateAllInvestments(revalued);
    } catch (...) {
        // The flag is lowered on failure too, or the screen would show a sync that never ends. The
        // caller still gets the exception.
        setSyncing(false);
        throw;
    }
    setSyncing(false);
}

QCoro::Task<QList<InvestmentModel>> InvestmentSyncNotifier::revalue(QList<InvestmentModel> investments)
{
    QList<InvestmentModel> revalued;
    revalued.reserve(investments.size());
    for (const InvestmentModel &investment : investments) {
        // A price needs a fund code, and a value needs the number of shares. Investments lacking
        // either are passed through unchanged, so the result keeps the length and order of the
        // input.
        const bool quotable = investment.fundCode() && !investment.fundCode()->isEmpty() && investment.shares();
        if (!quotable) {
            revalued.append(investment);
            continue;
        }
        const QString code = *investment.fundCode();
        const std::optional<double> nav = co_await m_funds->fetchFundNav(code);
        // No price came back: the old value and its update time stay.
        if (!nav) {
            revalued.append(investment);
            continue;
        }
        revalued.append(InvestmentModel({
            .id = investment.id(),
            .name = investment.name(),
            .type = investment.type(),
            .cost = investment.cost(),
            .currentValue = *nav * *investment.shares(),
            .updateTime = RecordTime::now(),
            .fundCode = investment.fundCode(),
            .shares = investment.shares(),
        }));
    }
    co_return revalued;
}

void InvestmentSyncNotifier::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    Q_EMIT syncingChanged();
}
