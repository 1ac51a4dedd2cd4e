#pragma once

#include <QString>

#include <optional>

// A transfer normally leaves budgets alone; one filed under either of these categories (money
// handed to a family card, an allowance) counts against the paying account's budget like an
// expense. Both names count the same; the entry screen writes `category`.
namespace BudgetTransfer {

inline const QString category = QStringLiteral("计入预算");
inline const QString allowanceCategory = QStringLiteral("生活费划拨");

inline bool countsAgainstBudget(const QString &transferCategory)
{
    return transferCategory == category || transferCategory == allowanceCategory;
}

inline bool countsAgainstBudget(const std::optional<QString> &transferCategory)
{
    return transferCategory && countsAgainstBudget(*transferCategory);
}

} // namespace BudgetTransfer
