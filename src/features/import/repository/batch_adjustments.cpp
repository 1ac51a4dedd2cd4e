#include "features/import/repository/batch_adjustments.h"

#include "core/format/money_text.h"
#include "core/ledger/ledger_adjustments.h"

#include <exception>

void BatchAdjustments::add(const TransactionEffects &effects)
{
    for (const TransactionEffects::Balance &balance : effects.balances)
        addBalance(balance.accountId, balance.change);
    for (const TransactionEffects::Budget &budget : effects.budgets)
        addBudget(budget.accountId, budget.month, budget.change);
}

void BatchAdjustments::addBalance(qint64 accountId, double change)
{
    m_balances[accountId] += centsOf(change);
}

void BatchAdjustments::addBudget(qint64 accountId, const QString &month, double change)
{
    m_budgets[{accountId, month}] += centsOf(change);
}

BatchAdjustments BatchAdjustments::reversed() const
{
    BatchAdjustments reversed;
    for (auto it = m_balances.cbegin(); it != m_balances.cend(); ++it)
        reversed.m_balances.insert(it.key(), -it.value());
    for (auto it = m_budgets.cbegin(); it != m_budgets.cend(); ++it)
        reversed.m_budgets.insert(it.key(), -it.value());
    return reversed;
}

QCoro::Task<> BatchAdjustments::applyRecording(const LedgerAdjustments &adjustments, QSet<BudgetKey> existingBudgets,
                                               BatchAdjustments *applied) const
{
    for (auto it = m_balances.cbegin(); it != m_balances.cend(); ++it) {
        if (it.value() == 0)
            continue;
        co_await adjustments.adjustAccountBalance(it.key(), yuanOf(it.value()));
        applied->m_balances[it.key()] += it.value();
    }
    for (auto it = m_budgets.cbegin(); it != m_budgets.cend(); ++it) {
        if (it.value() == 0 || !existingBudgets.contains(it.key()))
            continue;
        co_await adjustments.adjustBudgetUsedAmount(it.key().first, it.key().second, yuanOf(it.value()));
        applied->m_budgets[it.key()] += it.value();
    }
}

QCoro::Task<> BatchAdjustments::apply(const LedgerAdjustments &adjustments, QSet<BudgetKey> existingBudgets) const
{
    BatchAdjustments applied;
    std::exception_ptr failure;
    try {
        co_await applyRecording(adjustments, existingBudgets, &applied);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        const BatchAdjustments takeBack = applied.reversed();
        const QSet<BudgetKey> takeBackBudgets(applied.m_budgets.keyBegin(), applied.m_budgets.keyEnd());
        BatchAdjustments takenBack;
        co_await takeBack.applyRecording(adjustments, takeBackBudgets, &takenBack);
    } catch (...) {
        // The backend cannot be reached any more; the first failure is the one to report.
    }
    std::rethrow_exception(failure);
}
