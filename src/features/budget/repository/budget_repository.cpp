#include "features/budget/repository/budget_repository.h"

#include "core/backend/backend_client.h"
#include "core/ledger/ledger_tables.h"

using namespace Qt::StringLiterals;

BudgetRepository::BudgetRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource BudgetRepository::watchBudgets() const
{
    return tableCollectionSource(m_client, LedgerTables::budgets(), m_store);
}

QCoro::Task<> BudgetRepository::setBudget(BudgetModel budget)
{
    const QueryBuilder budgets = m_client->from(u"budgets"_s);
    const QJsonArray existing = co_await budgets.select()
                                    .eq(u"month"_s, budget.month())
                                    .eq(u"account_id"_s, budget.accountId())
                                    .order(u"id"_s, false)
                                    .list();
    if (existing.isEmpty()) {
        co_await budgets.insert(budget.toJson()).execute();
    } else {
        const qint64 id = existing.first().toObject().value(u"id"_s).toInteger();
        QJsonObject newLimit;
        newLimit.insert(u"limit_amount"_s, budget.limitAmount());
        co_await budgets.update(newLimit).eq(u"id"_s, id).execute();
    }
}
