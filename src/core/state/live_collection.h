#pragma once

#include "core/state/collection_snapshot.h"
#include "core/state/collection_source.h"
#include "core/state/observable_state.h"

#include <QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>

#include <any>
#include <chrono>
#include <optional>

// The complete, current list of one backend table, kept as an observable state.
//
// Each run first delivers the offline snapshot (if there is a readable one), then follows the
// table's change stream and delivers every list it receives, saving it as the new snapshot.
// When subscribing fails, the stream breaks or a row does not convert, the subscription is
// dropped and opened again after the retry interval, without limit and without an error
// state: a collection that shows data keeps showing it; one that has delivered nothing in this
// run delivers an empty list once, so screens leave their loading view. A stream that ends
// normally ends the run. restart() and destruction stop the run and cancel its subscription.
//
// Lists can hold a hundred thousand rows and their snapshot texts tens of megabytes: decoding,
// converting and encoding them runs on worker threads, and the store writes off the interface
// thread. Conversions run one after another, so lists become the value in the order they came.
class LiveCollection : public ObservableState
{
    Q_OBJECT
public:
    // Converts rows into the collection's records. It runs on a worker thread, so it must not
    // touch the collection. Throws AppError when a row does not convert.
    using RowsConverter = RecordsFromRows;

    // watch is asked for the source at the start of every run. The first run begins once the
    // event loop runs.
    LiveCollection(std::function<CollectionSource()> watch, RowsConverter convert,
                   std::chrono::milliseconds retryInterval, QObject *parent = nullptr);
    ~LiveCollection() override;

    // A restart while suspended waits for resume().
    void restart() override;

    // Stops the run and keeps the value: no subscription, no retries and no snapshot writes
    // until resume(). Lists still being converted are dropped.
    void suspend();
    // Ends a suspension with a fresh run, starting from the snapshot.
    void resume();
    bool isSuspended() const { return m_suspended; }

    // Replaces the value with an empty list, for a value that belongs to another user.
    void discardValue();

    // True while the collection is subscribed to the table's change stream: every change to
    // the table reaches it without a restart.
    bool followsStream() const { return m_stream != nullptr; }

    // True once this run shows a list from the backend stream and has saved it as the
    // snapshot, with no newer list waiting to be saved: the collection has caught up.
    bool isSettled() const;

Q_SIGNALS:
    // isSettled() has become true.
    void settled();

protected:
    // Makes records made by the converter the collection's value.
    virtual void adopt(std::any records) = 0;

    // A fast way from the snapshot text to the records, used instead of decoding the text with
    // Qt's parser and converting the rows; it must give the same records, and fail for the same
    // rows. Like the converter, it runs on a worker thread.
    void setSnapshotConverter(RecordsFromText convertText) { m_convertText = std::move(convertText); }

    // Converts a delivered list on the worker thread. The future may already be finished when
    // it is awaited; a subclass may hand back one that is.
    virtual QFuture<std::optional<std::any>> convert(const RowList &rows);

private:
    void start();
    QCoro::Task<> run(quint64 runId);
    void subscribe();
    void onDelivered(const RowList &rows);
    QCoro::Task<> convertDelivery(quint64 subscription, RowList rows);
    void onStreamFailed();
    void onStreamEnded();
    void cancelSubscription();
    void dropStream();
    void deliver(std::any records);
    void saveSnapshot(const RowList &rows);
    QCoro::Task<> writeSnapshots();

    std::function<CollectionSource()> m_watch;
    RowsConverter m_convert;
    RecordsFromText m_convertText;
    QThreadPool m_converter; // one thread: conversions finish in the order they started
    CollectionSource m_source;
    std::unique_ptr<TableStream> m_stream;
    QTimer m_retryTimer;

    quint64 m_runId = 0;
    bool m_suspended = false;
    bool m_deliveredThisRun = false;
    bool m_streamDeliveredThisRun = false;
    // Counts subscriptions; a failure or restart moves it on, so that conversions of lists
    // from a cancelled subscription are dropped.
    quint64 m_subscription = 0;
    // Numbers the lists sent for conversion, and the newest one that became the value.
    quint64 m_conversionsStarted = 0;
    quint64 m_newestConversionShown = 0;

    // Snapshot writes are coalesced: while one is encoded and written, only the newest list
    // waits. A list from an earlier run is not written any more.
    struct PendingSnapshot
    {
        RowList rows;
        quint64 runId;
    };
    std::optional<PendingSnapshot> m_pendingSnapshot;
    bool m_writingSnapshot = false;
};
