#pragma once

#include "features/transaction/models/transaction_effects.h"

#include <QCoroTask>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

class LedgerAdjustments;

// The balance and budget changes of many transactions, summed per account and per budget
// (account and month), so that a batch moves each number with one atomic adjustment instead of
// one per transaction. The sums are kept in whole cents: adding ten thousand amounts as doubles
// would leave a balance a fraction of a cent off.
class BatchAdjustments
{
public:
    using BudgetKey = QPair<qint64, QString>; // account, month key

    void add(const TransactionEffects &effects);
    void addBalance(qint64 accountId, double change);
    void addBudget(qint64 accountId, const QString &month, double change);

    // Every change with its sign turned.
    BatchAdjustments reversed() const;

    // Applies the changes one after another; of the budgets only those in `existingBudgets`,
    // since an adjustment of a month without a budget changes nothing. When one fails, the
    // ones already applied are taken back before the failure is rethrown, so that a failed
    // batch leaves the numbers as they were (as far as the backend can still be reached).
    QCoro::Task<> apply(const LedgerAdjustments &adjustments, QSet<BudgetKey> existingBudgets) const;

private:
    // Applies in order and records in `applied` what went through, until one fails.
    QCoro::Task<> applyRecording(const LedgerAdjustments &adjustments, QSet<BudgetKey> existingBudgets,
                                 BatchAdjustments *applied) const;

    QMap<qint64, qint64> m_balances; // cents
    QMap<BudgetKey, qint64> m_budgets; // cents
};
