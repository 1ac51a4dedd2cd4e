/*
 * Lets tests write transactions as short table rows, turns them into models, and publishes them as
 * data or as an error through a source that statistics providers can watch.
 */
#pragma once

#include "core/state/observable_state.h"
#include "features/statistics/controller/transaction_list_source.h"

#include <QList>
#include <QString>

#include <optional>

// One transaction of a table row: type, ISO time (with "Z" for a time stored in UTC),
// category (absent when null), amount.
struct Entry
{
    QString type;
    QString time;
    std::optional<QString> category;
    double amount;
};
using Entries = QList<Entry>;

// Keeps the order of the rows, so a table must list them as the collection would. The accounts are
// the same for each row.
inline QList<TransactionModel> transactionsOf(const Entries &entries)
{
    QList<TransactionModel> transactions;
    for (const Entry &entry : entries) {
        const auto time = RecordTime::fromIsoText(entry.time);
        // A mistyped time stops a debug build here, before the dereference below.
        Q_ASSERT(time);
        transactions.append(TransactionModel({.fromAccount = 1,
                                              .toAccount = 2,
                                              .amount = entry.amount,
                                              .type = entry.type,
                                              .category = entry.category,
                                              .time = *time}));
    }
    return transactions;
}

// A transactions collection the test drives.
class FakeTransactions : public ObservableState
{
public:
    QList<TransactionModel> list;

    void deliver(const Entries &entries) { deliver(transactionsOf(entries)); }
    void deliver(QList<TransactionModel> transactions)
    {
        // Replaced before markData(), so observers that react to it read the new rows.
        list = std::move(transactions);
        markData();
    }
    void fail(const QString &text) { markError(text); }
    void restart() override {}

    TransactionListSource source()
    {
        // The explicit reference return type avoids copying the list. The source points into this
        // object, which must outlive it.
        return {this, [this]() -> const QList<TransactionModel> & { return list; }};
    }
};
