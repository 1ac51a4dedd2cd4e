#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model over a list of rows that replaces its rows by changing only what differs, so
// that a list view keeps its scroll position and its delegates when new data arrives.
//
// Row has a member `key` that identifies a row across lists (a record's id). The rows before
// the first and after the last difference of keys stay; of the rows in between, as many as
// both lists have are kept in place and the rest are inserted or removed: one structural
// change at most. The rows the change does not touch keep their old contents until it is
// announced; then every row is reported changed, since any of its texts may have moved.
template<typename Row>
class RowListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    const QList<Row> &rows() const { return m_rows; }

    // The row at this position, or null.
    const Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }

protected:
    void setRows(QList<Row> rows)
    {
        const qsizetype oldCount = m_rows.size();
        const qsizetype newCount = rows.size();
        qsizetype same = 0;
        while (same < oldCount && same < newCount && m_rows.at(same).key == rows.at(same).key)
            ++same;
        qsizetype sameAtEnd = 0;
        while (sameAtEnd < oldCount - same && sameAtEnd < newCount - same &&
               m_rows.at(oldCount - 1 - sameAtEnd).key == rows.at(newCount - 1 - sameAtEnd).key)
            ++sameAtEnd;
        const qsizetype oldMiddle = oldCount - same - sameAtEnd;
        const qsizetype newMiddle = newCount - same - sameAtEnd;
        const qsizetype firstMoved = same + std::min(oldMiddle, newMiddle);
        if (newMiddle > oldMiddle) {
            const qsizetype added = newMiddle - oldMiddle;
            beginInsertRows({}, int(firstMoved), int(firstMoved + added - 1));
            m_rows.insert(firstMoved, added, rows.at(firstMoved));
            std::copy(rows.cbegin() + firstMoved, rows.cbegin() + firstMoved + added, m_rows.begin() + firstMoved);
            endInsertRows();
        } else if (newMiddle < oldMiddle) {
            const qsizetype dropped = oldMiddle - newMiddle;
            beginRemoveRows({}, int(firstMoved), int(firstMoved + dropped - 1));
            m_rows.remove(firstMoved, dropped);
            endRemoveRows();
        }
        m_rows = std::move(rows);
        if (newCount > 0)
            Q_EMIT dataChanged(index(0), index(int(newCount - 1)));
    }

private:
    QList<Row> m_rows;
};
