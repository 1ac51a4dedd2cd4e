#pragma once

#include "core/state/collection_source.h"
#include "core/state/observable_state.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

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
// Snapshot texts can be tens of megabytes: decoding and encoding them runs on a worker thread
// and the store writes them off the interface thread.
class LiveCollection : public ObservableState
{
    Q_OBJECT
public:
    // watch is asked for the source at the start of every run.
    LiveCollection(std::function<CollectionSource()> watch, std::chrono::milliseconds retryInterval,
                   QObject *parent = nullptr);
    ~LiveCollection() override;

    void restart() override;

protected:
    // Starts the first run; the most derived class that implements adoptRows() calls it.
    void start();

    // Converts rows into the collection's records and makes them its value. Throws AppError
    // when a row does not convert; the value then stays as it was.
    virtual void adoptRows(const QJsonArray &rows) = 0;

private:
    QCoro::Task<> run(quint64 runId);
    void subscribe();
    void onDelivered(const QJsonArray &rows);
    void onStreamFailed();
    void onStreamEnded();
    void dropStream();
    bool deliver(const QJsonArray &rows);
    void saveSnapshot(const QJsonArray &rows);
    QCoro::Task<> writeSnapshots();

    std::function<CollectionSource()> m_watch;
    CollectionSource m_source;
    std::unique_ptr<TableStream> m_stream;
    QTimer m_retryTimer;

    quint64 m_runId = 0;
    bool m_deliveredThisRun = false;

    // Snapshot writes are coalesced: while one is encoded and written, only the newest list
    // waits. A list from an earlier run is not written any more.
    struct PendingSnapshot
    {
        QJsonArray rows;
        quint64 runId;
    };
    std::optional<PendingSnapshot> m_pendingSnapshot;
    bool m_writingSnapshot = false;
};
