/*
 * Translates one transaction into signed balance and budget changes without applying them. The
 * type picks the branch, and each branch also checks the accounts it dereferences; when none
 * matches, both lists stay empty.
 */
#include "features/transaction/models/transaction_effects.h"

#include "core/ledger/budget_transfer.h"
#include "core/ledger/transaction_types.h"

TransactionEffects TransactionEffects::of(const TransactionModel &transaction, bool revert)
{
    // Negating the amount once reverts every entry below: an expense of 50 gives balance -50 and
    // budget +50, its reversal +50 and -50.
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
        if (BudgetTransfer::countsAgainstBudget(transaction.category()))
            effects.budgets.append({*from, transaction.time().monthKey(), amount});
    }
    return effects;
}
