/*
 * Supplies the category names offered for a transaction type, with their icons and their place in
 * the preferences store. The entry list comes from the store when one can be read there, and
 * otherwise from the built-in names. Both storage and fallback treat a type other than expense as
 * income, so the two choices must stay in step.
 */
#include "features/transaction/view/transaction_categories.h"

#include "core/errors/app_error.h"
#include "core/ledger/transaction_types.h"
#include "core/store/preferences_store.h"

#include <QHash>

namespace TransactionCategories {

// "其他" has to stay last here and in the income list, since withCategory() puts new names in front
// of the last entry.
QStringList builtInExpense()
{
    return {QStringLiteral("餐饮"), QStringLiteral("购物"), QStringLiteral("娱乐"), QStringLiteral("学习"),
            QStringLiteral("交通"), QStringLiteral("住"),   QStringLiteral("其他")};
}

QStringList builtInIncome()
{
    return {QStringLiteral("生活费"), QStringLiteral("返利"), QStringLiteral("工资"), QStringLiteral("理财收益"),
            QStringLiteral("其他")};
}

QString iconName(const QString &category)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("餐饮"), QStringLiteral("restaurant")},
        {QStringLiteral("购物"), QStringLiteral("shopping_bag")},
        {QStringLiteral("娱乐"), QStringLiteral("sports_esports")},
        {QStringLiteral("学习"), QStringLiteral("school")},
        {QStringLiteral("交通"), QStringLiteral("directions_bus")},
        {QStringLiteral("住"), QStringLiteral("home")},
        {QStringLiteral("生活费"), QStringLiteral("favorite")},
        {QStringLiteral("返利"), QStringLiteral("card_giftcard")},
        {QStringLiteral("工资"), QStringLiteral("work")},
        {QStringLiteral("理财收益"), QStringLiteral("trending_up")},
        {QStringLiteral("其他"), QStringLiteral("more_horiz")},
    };
    return icons.value(category, QStringLiteral("local_offer"));
}

QString storageKey(const QString &type)
{
    return type == TransactionTypes::expense ? QStringLiteral("custom_expense_categories")
                                             : QStringLiteral("custom_income_categories");
}

QStringList withCategory(QStringList list, const QString &name)
{
    // With two entries the index is 2 - 1 = 1, which keeps the old last entry at the end. For an
    // empty list the lower bound turns -1 into 0.
    if (!list.contains(name))
        list.insert(qMax(0, list.size() - 1), name);
    return list;
}

// The type is taken by value because a coroutine may still need it after the caller's string is
// gone.
QCoro::Task<std::optional<QStringList>> readStoredList(PreferencesStore *store, QString type)
{
    try {
        QCoro::Task<std::optional<QStringList>> reading = store->getStringList(storageKey(type));
        co_return co_await std::move(reading);
    } catch (const AppError &) {
        co_return std::nullopt; // an unreadable list is as good as none: the built-in one is offered
    }
}

QCoro::Task<QStringList> currentList(PreferencesStore *store, QString type)
{
    const std::optional<QStringList> stored = co_await readStoredList(store, type);
    // Only a missing list falls back to the built-in names; a stored list that is empty is
    // returned as it is.
    if (stored)
        co_return *stored;
    co_return type == TransactionTypes::expense ? builtInExpense() : builtInIncome();
}

} // namespace TransactionCategories
