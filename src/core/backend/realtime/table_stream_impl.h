#pragma once

#include "core/backend/realtime/ordered_row_list.h"
#include "core/backend/rest/rest_client.h"
#include "core/backend/table_stream.h"

#include <QJsonObject>
#include <QList>

#include <memory>

class RealtimeChannel;
class RealtimeClient;

// A table's change stream: it subscribes first, then reads the whole table in the stream's
// order, holding back changes that arrive during the read and merging them in after it, so
// none is lost. Every later change is merged by "id" and the complete list delivered.
//
// When the socket drops after a first delivery the stream waits for the reconnection and
// reads the table again, since changes may have been missed meanwhile. Before a first
// delivery, a refused subscription, a broken connection or a failed read fail the stream.
//
// A change that leaves the list as it was (the row is there already, unchanged) is not
// delivered again.
class TableStreamImpl : public TableStream
{
    Q_OBJECT
public:
    TableStreamImpl(RestClient rest, RealtimeClient *realtime, QString table, TableStreamOrder order,
                    QObject *parent = nullptr);
    ~TableStreamImpl() override;

    const QString &table() const { return m_table; }

    // True while the stream is reading the table or has read it and has not failed: it holds,
    // or is about to deliver, every row written to the table from now on and before.
    bool follows() const;

    // Merges a row as a write of this program stored it, before its change event arrives;
    // the event then changes nothing. A stream that does not follow the table ignores it.
    void mergeWrittenRow(const QJsonObject &row);

private:
    struct ReadResult;
    // Reads the whole table and hands the result to onRead(), unless the stream is gone.
    QCoro::Task<> readTable(quint64 generation);

    void onJoined();
    void onInterrupted(const QString &message);
    void onReceived(const QString &event, const QJsonObject &payload);
    void onRead(quint64 generation, ReadResult result);
    void merge(const QJsonObject &change);
    void fail(const QString &message);

    RestClient m_rest;
    QString m_table;
    TableStreamOrder m_order;
    OrderedRowList m_rows;
    std::unique_ptr<RealtimeChannel> m_channel;
    quint64 m_readGeneration = 0;
    bool m_reading = false;
    bool m_delivered = false;
    QList<QJsonObject> m_heldBack;
};
