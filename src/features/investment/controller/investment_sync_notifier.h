#pragma once

#include "features/investment/models/investment_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class FundApiService;
class InvestmentRepository;

// Revalues the holdings from the latest fund NAVs and writes them back. `syncing` is true while
// a sync runs.
class InvestmentSyncNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)

public:
    // Both must outlive the notifier.
    InvestmentSyncNotifier(InvestmentRepository *repository, const FundApiService *funds, QObject *parent = nullptr);

    bool syncing() const { return m_syncing; }

    // Looks up, one after another, the NAV of every holding with a fund code and a share count
    // and sets its current value to NAV × shares and its update time to now; a holding without
    // either, or whose lookup gives nothing, stays as it is. Then writes every holding that has
    // an id. A failed write ends the sync with its error; the writes before it stay.
    QCoro::Task<> syncAllNavs(QList<InvestmentModel> investments);

Q_SIGNALS:
    void syncingChanged();

private:
    QCoro::Task<QList<InvestmentModel>> revalue(QList<InvestmentModel> investments);
    void setSyncing(bool syncing);

    InvestmentRepository *m_repository;
    const FundApiService *m_funds;
    bool m_syncing = false;
};
