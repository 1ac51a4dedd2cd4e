#pragma once

#include "core/backend/table_stream.h"
#include "core/records/row_list.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <vector>

// A table's rows kept in a stream's order while changes are merged in by "id".
//
// Order: by one column; numbers compare as numbers, texts as texts, and rows whose value is
// neither (null, missing) come last, as the backend's "nulls last" puts them. A changed row
// moves to its sorted place by binary search, after the rows it ties with; an unchanged sort
// value keeps the row where it is. Without an order column new rows go to the end.
//
// Rows are held as their compact JSON texts (RowList); only their ids and sort values are kept
// as JSON values, beside them.
class OrderedRowList
{
public:
    explicit OrderedRowList(TableStreamOrder order);

    // The rows of a full read, already in the backend's order, from the text of its JSON array;
    // nothing when the text is not a JSON array. A long list takes a while: call it on a worker
    // thread.
    static std::optional<OrderedRowList> fromArrayText(const QByteArray &utf8, TableStreamOrder order);

    // Merges a change as the realtime stream reports it: {type, record, old_record}.
    // INSERT and UPDATE replace the row with the same id or add it; DELETE removes it.
    // Each returns false when the list stayed as it was: the row was there already, unchanged,
    // or the id to remove was not.
    bool apply(const QJsonObject &change);
    bool upsert(const QJsonObject &row);
    bool remove(const QJsonValue &id);

    // A copy that shares the rows' texts.
    RowList rows() const { return RowList(m_rows); }

    // True when a sorts before b in this order.
    bool before(const QJsonValue &a, const QJsonValue &b) const;

private:
    qsizetype indexOf(const QJsonValue &id) const;
    qsizetype insertionPoint(const QJsonValue &key) const;
    QJsonValue sortKey(const QJsonObject &row) const;
    void insertAt(qsizetype index, QByteArray row, QJsonValue id, QJsonValue key);
    void removeAt(qsizetype index);

    TableStreamOrder m_order;
    QList<QByteArray> m_rows;
    // Kept beside the rows, index for index, so lookups never unpack the JSON.
    std::vector<QJsonValue> m_ids;
    std::vector<QJsonValue> m_keys;
};
