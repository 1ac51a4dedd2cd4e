#include "features/budget/repository/budget_repository.h"

#include "core/backend/backend_client.h"
#include "core/ledger/ledger_tables.h"

BudgetRepository::BudgetRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{}

CollectionSource BudgetRepository::watchBudgets() const
{
    return tableCollectionSource(m_client, LedgerTables::budgets(), m_store);
}

QCoro::Task<> BudgetRepository::setBudget(BudgetModel budget)
{
    const QueryBuilder budgets = m_client->from(QStringLiteral("budgets"));
    const QJsonArray existing = co_await budgets.select()
                                    .eq(QStringLiteral("month"), budget.month())
                                    .eq(QStringLiteral("account_id"), budget.accountId())
                                    .order(QStringLiteral("id"), false)
                                    .list();
    if (existing.isEmpty()) {
        co_await budgets.insert(budget.toJson()).execute();
    } else {
        const qint64 id = existing.first().toObject().value(QStringLiteral("id")).toInteger();
        QJsonObject newLimit;
        newLimit.insert(QStringLiteral("limit_amount"), budget.limitAmount());
        co_await budgets.update(newLimit).eq(QStringLiteral("id"), id).execute();
    }
}
