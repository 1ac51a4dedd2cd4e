#pragma once

#include "features/account/models/account_model.h"
#include "features/cashback/models/cashback_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

// The filters of the transaction list: "all" or a type, and "all" or a category name.
struct TransactionListFilter
{
    QString type = QStringLiteral("all");
    QString category = QStringLiteral("all");

    bool operator==(const TransactionListFilter &) const = default;
};

// The transaction list as the screen lays it out: the filter chips it offers, the filtered
// transactions grouped by local day (latest day first) with their totals, and one flat row per
// day header and per card, so that a list view can recycle its delegates over any length.
// Built once per change of the data or the filters; texts of single rows are made on demand.
class TransactionListLayout
{
public:
    struct Day
    {
        QDate date;
        double expenseTotal = 0;
        double incomeTotal = 0;
    };
    struct Row
    {
        bool header = false;
        qsizetype index = 0; // into days() for a header, into the transactions for a card
    };

    TransactionListLayout() = default;
    TransactionListLayout(QList<TransactionModel> transactions, QList<AccountModel> accounts,
                          const QList<CashbackModel> &cashbacks, TransactionListFilter filter);

    const QStringList &categories() const { return m_categories; }
    const QList<Day> &days() const { return m_days; }
    const QList<Row> &rows() const { return m_rows; }
    const QList<TransactionModel> &transactions() const { return m_transactions; }
    const TransactionListFilter &filter() const { return m_filter; }
    bool isEmpty() const { return m_days.isEmpty(); }
    double filteredTotal() const { return m_filteredTotal; }

    // The summary bar: shown when a filter is set; its label and its total.
    bool showSummary() const;
    QString summaryLabel() const;
    QString summaryTotalText() const;

    // "出: ￥12.00  入: ￥3.00", each part only when its total is above zero.
    static QString dayTotalsText(const Day &day);
    // The card's title: the note, else the category, else the type's word.
    static QString cardTitle(const TransactionModel &transaction);
    // The account badge; empty when the transaction names no account, "未知账户" for an
    // account that no longer exists.
    QString accountText(const TransactionModel &transaction) const;
    // "已返 ¥3.5" when a cashback was recorded for this expense, else empty.
    QString cashbackText(const TransactionModel &transaction) const;
    bool hasCashback(const TransactionModel &transaction) const;
    // The sign of its type (TransactionTypes::shownStyleOf), then " ¥ " and the amount.
    static QString amountText(const TransactionModel &transaction);

private:
    QString accountName(qint64 id) const;

    QList<TransactionModel> m_transactions;
    QList<AccountModel> m_accounts;
    QHash<qint64, qsizetype> m_accountIndex;
    QHash<qint64, double> m_cashbackByExpense;
    TransactionListFilter m_filter;
    QStringList m_categories;
    QList<Day> m_days;
    QList<Row> m_rows;
    double m_filteredTotal = 0;
};
