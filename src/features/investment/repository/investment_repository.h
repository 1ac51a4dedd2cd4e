#pragma once

#include "core/state/collection_source.h"
#include "features/investment/models/investment_model.h"

#include <QCoroTask>
#include <QList>

class BackendClient;
class PreferencesStore;

// All backend and local-store access of the investment feature.
class InvestmentRepository
{
public:
    // Both must outlive the repository.
    InvestmentRepository(BackendClient *client, PreferencesStore *store);
    InvestmentRepository(const InvestmentRepository &) = delete;
    InvestmentRepository &operator=(const InvestmentRepository &) = delete;

    // The live table `investments`, with its offline snapshot.
    CollectionSource watchInvestments() const;

    // Inserts a new holding (its id, if any, is left to the backend).
    QCoro::Task<> addInvestment(InvestmentModel investment);
    // Rewrites the whole stored row of the holding. A code or share count the holding no longer
    // has is cleared, so a later sync does not revalue it from the old one. Throws
    // AppError::invalidArgument for a holding without id, before anything is sent.
    QCoro::Task<> updateInvestmentFull(InvestmentModel investment);
    QCoro::Task<> deleteInvestment(qint64 id);
    // Writes the current value and update time of every holding that has an id, one request
    // after another, in the order given. The first failure stops it: the holdings before it
    // are written, the rest are not.
    QCoro::Task<> updateAllInvestments(QList<InvestmentModel> investments);

private:
    BackendClient *m_client;
    PreferencesStore *m_store;
};
