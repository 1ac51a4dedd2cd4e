#include "features/statistics/models/expense_aggregation.h"

#include "core/ledger/transaction_types.h"
#include "core/time/date_text.h"

#include <QHash>

#include <algorithm>

namespace {

QString categoryKey(const std::optional<QString> &category)
{
    if (!category)
        return uncategorisedExpense;
    QString trimmed = category->trimmed();
    return trimmed.isEmpty() ? uncategorisedExpense : trimmed;
}

} // namespace

QList<CategoryExpenseModel> categoryExpenses(const QList<TransactionModel> &transactions, int year, int month)
{
    // Keys and their sums in the order of first entry; the index finds a key's position.
    QStringList keys;
    QList<double> amounts;
    QHash<QString, qsizetype> indexOfKey;
    for (const TransactionModel &transaction : transactions) {
        // The date first: it is held inside the record, the type's text is not, and most
        // transactions fall in other months.
        const QDate day = transaction.time().localDate();
        if (day.year() != year || day.month() != month)
            continue;
        if (transaction.type() != TransactionTypes::expense)
            continue;
        QString key = categoryKey(transaction.category());
        const auto found = indexOfKey.constFind(key);
        if (found != indexOfKey.cend()) {
            amounts[*found] += transaction.amount();
            continue;
        }
        indexOfKey.insert(key, keys.size());
        keys.append(std::move(key));
        amounts.append(transaction.amount());
    }

    QList<CategoryExpenseModel> sums;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (amounts.at(i) > 0)
            sums.append(CategoryExpenseModel(keys.at(i), amounts.at(i)));
    }
    std::stable_sort(sums.begin(), sums.end(), [](const CategoryExpenseModel &a, const CategoryExpenseModel &b) {
        return a.amount() > b.amount();
    });
    return sums;
}

QList<MonthlyTrendModel> monthlyTrend(const QList<TransactionModel> &transactions)
{
    // Keyed by year * 12 + month - 1; the texts are made once per month at the end.
    // The list runs by time, so most transactions share the month of the one before: its sum
    // is kept at hand (valid until the next insertion, which only a new month makes).
    QHash<int, double> sums;
    int lastMonth = 0;
    double *lastSum = nullptr;
    for (const TransactionModel &transaction : transactions) {
        if (transaction.type() != TransactionTypes::expense)
            continue;
        const QDate day = transaction.time().localDate();
        const int month = day.year() * 12 + day.month() - 1;
        if (!lastSum || month != lastMonth) {
            lastMonth = month;
            lastSum = &sums[month];
        }
        *lastSum += transaction.amount();
    }

    QList<MonthlyTrendModel> trend;
    trend.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const int year = it.key() >= 0 ? it.key() / 12 : (it.key() - 11) / 12;
        trend.append(MonthlyTrendModel(DateText::monthKey(year, it.key() - year * 12 + 1), it.value()));
    }
    // By the key text, which is chronological for four-digit years.
    std::sort(trend.begin(), trend.end(),
              [](const MonthlyTrendModel &a, const MonthlyTrendModel &b) { return a.month() < b.month(); });
    return trend;
}
