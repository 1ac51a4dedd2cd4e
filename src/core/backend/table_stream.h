#pragma once

#include "core/records/row_list.h"

#include <QObject>
#include <QString>

// A live view of one backend table: the first delivery is the result of an initial read of the
// whole table (the rows the signed-in user may read) in the stream's order; after that, every
// insert, update or delete is merged into the list by primary key, the list kept in the same
// order, and the complete list delivered again.
//
// A stream that fails emits failed() once and delivers nothing more; its owner deletes it and
// may open a new one. Deleting the stream cancels its subscription.
class TableStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void delivered(const RowList &rows);
    void failed(const QString &message);
    void ended();
};

// How a stream keeps its rows ordered: by one column, descending, or in the backend's order.
struct TableStreamOrder
{
    QString column; // empty: rows stay in the order the backend delivers them
    bool descending = true;
};
