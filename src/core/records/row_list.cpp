#include "core/records/row_list.h"

#include <QJsonDocument>

namespace {

// Any JSON value's compact text: QJsonDocument writes only arrays and objects, so a value that
// is neither is written inside an array and taken out of it again.
QByteArray textOfValue(const QJsonValue &value)
{
    if (value.isObject())
        return RowList::textOf(value.toObject());
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

} // namespace

RowList::RowList(const QJsonArray &rows)
{
    m_texts.reserve(rows.size());
    for (const QJsonValue &row : rows)
        m_texts.append(textOfValue(row));
}

QJsonObject RowList::object(qsizetype index) const
{
    return QJsonDocument::fromJson(m_texts.at(index)).object();
}

QJsonArray RowList::toJsonArray() const
{
    return QJsonDocument::fromJson(toJsonText()).array();
}

QByteArray RowList::toJsonText() const
{
    qsizetype length = 2 + std::max<qsizetype>(m_texts.size() - 1, 0);
    for (const QByteArray &text : m_texts)
        length += text.size();
    QByteArray joined;
    joined.reserve(length);
    joined += '[';
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += m_texts.at(i);
    }
    joined += ']';
    return joined;
}

QByteArray RowList::textOf(const QJsonObject &row)
{
    return QJsonDocument(row).toJson(QJsonDocument::Compact);
}
