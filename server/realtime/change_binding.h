#pragma once

#include "server/change_feed.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One `postgres_changes` entry of a channel join: which changes of which table the channel
// wants, optionally narrowed by a row filter such as "account_id=eq.7".
class ChangeBinding
{
public:
    // Reads a join entry {event, schema, table, filter?}. Nothing when an entry names an event
    // or filter this server cannot honour; `error` then says why.
    static std::optional<ChangeBinding> fromJoinEntry(const QJsonObject &entry, int id, QString *error);

    int id() const { return m_id; }

    // The entry as the join reply echoes it, with the id the change events will carry.
    // Clients compare it field by field with what they sent, so absent fields stay absent.
    QJsonObject toReplyEntry() const;

    bool matches(const RowChange &change) const;

private:
    enum class Operator
    {
        None,
        Eq,
        Neq,
        Lt,
        Lte,
        Gt,
        Gte,
        In
    };

    bool filterHolds(const QJsonObject &row) const;

    int m_id = 0;
    QString m_event; // "*", "INSERT", "UPDATE" or "DELETE"
    QString m_schema; // "public" or "*"
    QString m_table; // empty for every table
    QString m_filter; // the filter text as the client sent it
    QString m_filterColumn;
    Operator m_operator = Operator::None;
    QStringList m_filterValues;
};
