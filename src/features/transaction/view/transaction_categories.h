#pragma once

#include <QString>
#include <QStringList>

// The category lists of expenses and incomes: their built-in entries, the icon of each entry,
// and where the lists are kept in the preferences store.
namespace TransactionCategories {

QStringList builtInExpense();
QStringList builtInIncome();

// The Material icon of a category; every name outside the built-in lists gets a tag.
QString iconName(const QString &category);

// "custom_expense_categories" for "expense", "custom_income_categories" for any other type.
QString storageKey(const QString &type);

// The list with `name` inserted just before its last entry; unchanged when it already holds it.
QStringList withCategory(QStringList list, const QString &name);

} // namespace TransactionCategories
