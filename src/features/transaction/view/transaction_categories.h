#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class PreferencesStore;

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

// The stored list of a type; none when there is none or it cannot be read.
QCoro::Task<std::optional<QStringList>> readStoredList(PreferencesStore *store, QString type);
// The list the entry screen offers for a type: the stored one, else the built-in one.
QCoro::Task<QStringList> currentList(PreferencesStore *store, QString type);

} // namespace TransactionCategories
