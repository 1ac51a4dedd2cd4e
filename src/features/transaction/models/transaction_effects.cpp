#include "features/transaction/models/transaction_effects.h"

#include "core/ledger/transaction_types.h"

namespace {

// Transfer categories that count against the paying account's budget.
bool countsAgainstBudget(const std::optional<QString> &category)
{
    return category == QStringLiteral("计入预算") || category == QStringLiteral("生活费划拨");
}

} // namespace

TransactionEffects TransactionEffects::of(const TransactionModel &transaction, bool revert)
{
    const double amount = revert ? -transaction.amount() : transaction.amount();
    const std::optional<qint64> from = transaction.fromAccount();
    const std::optional<qint64> to = transaction.toAccount();
    const QString &type = transaction.type();

    TransactionEffects effects;
    if (type == TransactionTypes::expense && from) {
        effects.balances.append({*from, -amount});
        effects.budgets.append({*from, transaction.time().monthKey(), amount});
    } else if (type == TransactionTypes::income && to) {
        effects.balances.append({*to, amount});
    } else if (type == TransactionTypes::transfer && from && to) {
        effects.balances.append({*from, -amount});
        effects.balances.append({*to, amount});
        if (countsAgainstBudget(transaction.category()))
            effects.budgets.append({*from, transaction.time().monthKey(), amount});
    }
    return effects;
}
