#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

// Tells which rows of an import the ledger already holds. A row is a duplicate when a
// transaction with its order number was imported before, or when a transaction of the same
// account, type and amount lies within two minutes of it. Each transaction found by time stands
// for one row only (the nearest one, in the order the rows are asked about): two equal coffees
// in a bill are not both taken for the one coffee entered by hand.
class DuplicateFinder
{
public:
    // A transaction or a row as the rule compares them.
    struct Entry
    {
        std::optional<qint64> account; // the paying account; an income's receiving one
        QString type;
        double amount = 0;
        qint64 timeMs = 0; // milliseconds since the epoch
        QString orderId; // empty: none
    };

    static constexpr qint64 window = 2 * 60 * 1000;

    explicit DuplicateFinder(const QList<Entry> &ledger);

    // Whether the row is a duplicate; a match found by time is used up.
    bool takeDuplicate(const Entry &row);

private:
    struct Candidate
    {
        qint64 timeMs;
        bool used;
    };
    using Key = std::tuple<qint64, QString, qint64>; // account, type, amount in cents
    static Key keyOf(const Entry &entry);

    QSet<QString> m_orderIds;
    std::map<Key, std::vector<Candidate>> m_byKey; // each list sorted by time
};
