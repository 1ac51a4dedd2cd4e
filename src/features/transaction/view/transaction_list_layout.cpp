/*
 * Turns the transactions into flat rows in one pass, then sorts the days. The constructor filters,
 * collects category names, groups by local date and sums amounts; afterwards it writes a header
 * row before the cards of each day. Rows hold positions into the day list and the transaction
 * list, so neither may be reordered once the rows exist. The text methods read these results and
 * look up accounts and cashbacks through the two hashes filled first.
 */
#include "features/transaction/view/transaction_list_layout.h"

#include "core/format/money_text.h"
#include "core/format/number_text.h"
#include "core/ledger/budget_transfer.h"
#include "core/ledger/transaction_types.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace {
const QString all = QStringLiteral("all");

// A missing category and a blank one both become an empty string, so the category list can leave
// them out with one test.
QString trimmedCategory(const TransactionModel &transaction)
{
    return transaction.category() ? transaction.category()->trimmed() : QString();
}
} // namespace

TransactionListLayout::TransactionListLayout(QList<TransactionModel> transactions, QList<AccountModel> accounts,
                                             const QList<CashbackModel> &cashbacks, TransactionListFilter filter)
    : m_transactions(std::move(transactions))
    , m_accounts(std::move(accounts))
    , m_filter(std::move(filter))
{
    // Accounts without an id can't be referred to and stay out of the index. If an id occurs
    // twice, the later account replaces the earlier one.
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts.at(i).id())
            m_accountIndex.insert(*m_accounts.at(i).id(), i);
    }
    // The first cashback of an expense wins; later ones for the same expense are neither added up
    // nor shown.
    for (const CashbackModel &cashback : cashbacks) {
        if (!m_cashbackByExpense.contains(cashback.expenseTransactionId()))
            m_cashbackByExpense.insert(cashback.expenseTransactionId(), cashback.cashbackAmount());
    }

    const bool byType = m_filter.type != all;
    // A category narrows the list only together with a type; under type "all" it filters nothing
    // here.
    const bool byCategory = byType && m_filter.category != all;
    const bool offersCategories =
        m_filter.type == TransactionTypes::expense || m_filter.type == TransactionTypes::income;

    QSet<QString> categories;
    QHash<qint64, qsizetype> dayOfJulian;
    QList<QList<qsizetype>> members;
    for (qsizetype i = 0; i < m_transactions.size(); ++i) {
        const TransactionModel &transaction = m_transactions.at(i);
        if (byType && transaction.type() != m_filter.type)
            continue;
        // Names are collected before the category filter skips a transaction. Otherwise choosing
        // one category would remove the others from the list on offer.
        if (offersCategories || byCategory) {
            const QString category = trimmedCategory(transaction);
            if (offersCategories && !category.isEmpty())
                categories.insert(category);
            if (byCategory && category != m_filter.category)
                continue;
        }
        // The local date decides the group, so two moments on one UTC day can fall under different
        // headers.
        const QDate date = transaction.time().localDate();
        auto found = dayOfJulian.constFind(date.toJulianDay());
        qsizetype day;
        if (found == dayOfJulian.constEnd()) {
            day = m_days.size();
            dayOfJulian.insert(date.toJulianDay(), day);
            m_days.append(Day{.date = date});
            members.append(QList<qsizetype>());
        } else {
            day = *found;
        }
        // members runs parallel to m_days: the entry at position day lists that day's transactions
        // in input order.
        members[day].append(i);
        // This total adds amounts of whatever type passes the filter, without a sign. The day
        // totals below leave out transfers and unknown types.
        m_filteredTotal += transaction.amount();
        if (transaction.type() == TransactionTypes::expense)
            m_days[day].expenseTotal += transaction.amount();
        else if (transaction.type() == TransactionTypes::income)
            m_days[day].incomeTotal += transaction.amount();
    }

    m_categories = QStringList(categories.begin(), categories.end());
    std::sort(m_categories.begin(), m_categories.end());

    // Positions are sorted instead of m_days itself, because members still refers to the unsorted
    // positions. Days met as 3, 5 and 4 May give the order 1, 2, 0. Dates are unique here, so
    // there are no ties to settle.
    QList<qsizetype> order(m_days.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](qsizetype a, qsizetype b) { return m_days.at(a).date > m_days.at(b).date; });
    QList<Day> sortedDays;
    sortedDays.reserve(m_days.size());
    // One row per card plus one header per day: days with 3 and 1 cards need 4 + 2 = 6 rows.
    qsizetype rowCount = 0;
    for (const QList<qsizetype> &dayMembers : members)
        rowCount += dayMembers.size() + 1;
    m_rows.reserve(rowCount);
    for (qsizetype day : order) {
        // The size is read before the append, so it is the position the day is about to take in
        // sortedDays.
        m_rows.append(Row{.header = true, .index = sortedDays.size()});
        sortedDays.append(m_days.at(day));
        for (qsizetype index : members.at(day))
            m_rows.append(Row{.header = false, .index = index});
    }
    m_days = std::move(sortedDays);
}

bool TransactionListLayout::showSummary() const
{
    return m_filter.type != all || m_filter.category != all;
}

QString TransactionListLayout::summaryLabel() const
{
    // A chosen category takes precedence over the type in the label.
    if (m_filter.category != all)
        return QStringLiteral("当前分类: ") + m_filter.category;
    if (m_filter.type == TransactionTypes::expense)
        return QStringLiteral("当前筛选: 全部支出");
    if (m_filter.type == TransactionTypes::income)
        return QStringLiteral("当前筛选: 全部收入");
    // Reached for a type that is neither expense nor income, whatever its name.
    return QStringLiteral("当前筛选: 全部转账");
}

QString TransactionListLayout::summaryTotalText() const
{
    return QStringLiteral("共计: ") + moneyText(m_filteredTotal, MoneyPrefix::FullWidthYen);
}

QString TransactionListLayout::dayTotalsText(const Day &day)
{
    QStringList parts;
    if (day.expenseTotal > 0)
        parts.append(QStringLiteral("出: ") + moneyText(day.expenseTotal, MoneyPrefix::FullWidthYen));
    if (day.incomeTotal > 0)
        parts.append(QStringLiteral("入: ") + moneyText(day.incomeTotal, MoneyPrefix::FullWidthYen));
    return parts.join(QStringLiteral("  "));
}

QString TransactionListLayout::cardTitle(const TransactionModel &transaction)
{
    if (transaction.description() && !transaction.description()->isEmpty())
        return *transaction.description();
    if (transaction.category() && !transaction.category()->isEmpty())
        return *transaction.category();
    // An unknown type has no style, hence the null check before its word is read.
    const TransactionTypes::Style *style = TransactionTypes::styleOf(transaction.type());
    return style ? style->word : QStringLiteral("未知");
}

QString TransactionListLayout::accountName(qint64 id) const
{
    // An account that is gone is named as such, never as some other account.
    const auto found = m_accountIndex.constFind(id);
    return found == m_accountIndex.cend() ? QStringLiteral("未知账户") : m_accounts.at(*found).name();
}

QString TransactionListLayout::accountText(const TransactionModel &transaction) const
{
    // A transfer shows both ends only when both accounts are set. With one missing it falls
    // through to the lines below, which read the target account, so a transfer with only a source
    // gives an empty text.
    if (transaction.type() == TransactionTypes::transfer && transaction.fromAccount() && transaction.toAccount()) {
        QString text =
            accountName(*transaction.fromAccount()) + QStringLiteral(" ➔ ") + accountName(*transaction.toAccount());
        if (BudgetTransfer::countsAgainstBudget(transaction.category()))
            text += QStringLiteral(" · 计入预算");
        return text;
    }
    const std::optional<qint64> id =
        transaction.type() == TransactionTypes::expense ? transaction.fromAccount() : transaction.toAccount();
    return id ? accountName(*id) : QString();
}

bool TransactionListLayout::hasCashback(const TransactionModel &transaction) const
{
    // A transaction without an id can't be matched to a cashback and counts as having none.
    return transaction.id() && m_cashbackByExpense.contains(*transaction.id());
}

QString TransactionListLayout::cashbackText(const TransactionModel &transaction) const
{
    if (!hasCashback(transaction))
        return QString();
    return QStringLiteral("已返 ¥") + fixedText(m_cashbackByExpense.value(*transaction.id()), 1);
}

QString TransactionListLayout::amountText(const TransactionModel &transaction)
{
    return TransactionTypes::shownStyleOf(transaction.type()).sign + QStringLiteral(" ¥ ") +
        fixedText(transaction.amount(), 2);
}
