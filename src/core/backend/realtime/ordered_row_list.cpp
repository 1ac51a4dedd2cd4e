#include "core/backend/realtime/ordered_row_list.h"

#include "core/records/parsed_rows.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// A value read by the row parser as the JSON value Qt's parser would have made of it.
QJsonValue jsonValue(const RowValue &value)
{
    switch (value.kind) {
    case RowValue::Kind::Number:
        return value.integer ? QJsonValue(*value.integer) : QJsonValue(value.number);
    case RowValue::Kind::String:
        return value.text;
    case RowValue::Kind::Null:
        return QJsonValue::Null;
    case RowValue::Kind::Absent:
        return QJsonValue::Undefined;
    case RowValue::Kind::Other:
        break;
    }
    // An object or an array: neither a usable id nor a sort value, so one such value stands
    // for all, and it sorts among the values that are neither number nor text.
    return QJsonObject();
}

// Numbers first, then texts, then everything else (null, missing, objects): a consistent order
// for binary search in which the values that are neither number nor text sort last.
int rank(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return 0;
    case QJsonValue::String:
        return 1;
    default:
        return 2;
    }
}

} // namespace

OrderedRowList::OrderedRowList(TableStreamOrder order)
    : m_order(std::move(order))
{}

std::optional<OrderedRowList> OrderedRowList::fromArrayText(const QByteArray &utf8, TableStreamOrder order)
{
    OrderedRowList list(std::move(order));
    if (QByteArrayView(utf8).trimmed().isEmpty())
        return list; // an empty reply, as a list without rows
    const QByteArray orderColumn = list.m_order.column.toLatin1();
    const bool read = forEachArrayEntry(utf8, [&list, &orderColumn](QByteArray text, const JsonRow *row) {
        list.m_rows.append(std::move(text));
        list.m_ids.push_back(row ? jsonValue(row->value(QLatin1String("id"))) : QJsonValue(QJsonValue::Undefined));
        list.m_keys.push_back(row && !orderColumn.isEmpty() ? jsonValue(row->value(QLatin1String(orderColumn)))
                                                            : QJsonValue(QJsonValue::Undefined));
    });
    if (!read)
        return std::nullopt;
    return list;
}

bool OrderedRowList::apply(const QJsonObject &change)
{
    const QString type = change.value(QLatin1String("type")).toString();
    if (type == QLatin1String("DELETE"))
        return remove(change.value(QLatin1String("old_record")).toObject().value(QLatin1String("id")));
    if (type == QLatin1String("INSERT") || type == QLatin1String("UPDATE"))
        return upsert(change.value(QLatin1String("record")).toObject());
    return false;
}

bool OrderedRowList::upsert(const QJsonObject &row)
{
    const QJsonValue id = row.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull())
        return false;
    const QJsonValue key = sortKey(row);
    const qsizetype existing = indexOf(id);
    if (existing >= 0) {
        if (QJsonDocument::fromJson(m_rows.at(existing)).object() == row)
            return false;
        if (m_order.column.isEmpty() || m_keys[existing] == key) {
            m_rows.replace(existing, RowList::textOf(row));
            return true;
        }
        removeAt(existing);
    }
    insertAt(m_order.column.isEmpty() ? m_rows.size() : insertionPoint(key), RowList::textOf(row), id, key);
    return true;
}

bool OrderedRowList::remove(const QJsonValue &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

bool OrderedRowList::before(const QJsonValue &a, const QJsonValue &b) const
{
    const int rankA = rank(a);
    const int rankB = rank(b);
    if (rankA != rankB)
        return rankA < rankB;
    if (rankA == 2)
        return false;
    const QJsonValue &first = m_order.descending ? b : a;
    const QJsonValue &second = m_order.descending ? a : b;
    if (rankA == 0)
        return first.toDouble() < second.toDouble();
    return first.toString() < second.toString();
}

qsizetype OrderedRowList::indexOf(const QJsonValue &id) const
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : qsizetype(found - m_ids.begin());
}

qsizetype OrderedRowList::insertionPoint(const QJsonValue &key) const
{
    const auto place = std::upper_bound(m_keys.begin(), m_keys.end(), key,
                                        [this](const QJsonValue &a, const QJsonValue &b) { return before(a, b); });
    return qsizetype(place - m_keys.begin());
}

QJsonValue OrderedRowList::sortKey(const QJsonObject &row) const
{
    return m_order.column.isEmpty() ? QJsonValue() : row.value(m_order.column);
}

void OrderedRowList::insertAt(qsizetype index, QByteArray row, QJsonValue id, QJsonValue key)
{
    m_rows.insert(index, std::move(row));
    m_ids.insert(m_ids.begin() + index, std::move(id));
    m_keys.insert(m_keys.begin() + index, std::move(key));
}

void OrderedRowList::removeAt(qsizetype index)
{
    m_rows.removeAt(index);
    m_ids.erase(m_ids.begin() + index);
    m_keys.erase(m_keys.begin() + index);
}
