#include "core/state/live_collection.h"

#include "core/errors/app_error.h"
#include "core/store/preferences_store.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The records of rows, or nothing when a row does not convert. Runs on a worker thread.
std::optional<std::any> recordsOrNothing(const LiveCollection::RowsConverter &convert, const RowList &rows)
{
    try {
        return convert(rows);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

} // namespace

LiveCollection::LiveCollection(std::function<CollectionSource()> watch, RowsConverter convert,
                               std::chrono::milliseconds retryInterval, QObject *parent)
    : ObservableState(parent)
    , m_watch(std::move(watch))
    , m_convert(std::move(convert))
{
    m_converter.setMaxThreadCount(1);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryInterval);
    connect(&m_retryTimer, &QTimer::timeout, this, &LiveCollection::subscribe);
    start();
}

LiveCollection::~LiveCollection() = default;

void LiveCollection::start()
{
    ++m_runId;
    m_deliveredThisRun = false;
    m_streamDeliveredThisRun = false;
    m_source = m_watch();
    // The run begins on the next pass of the event loop even when the snapshot is at hand at
    // once: whoever creates or restarts the collection connects to it first, and nothing is
    // delivered from inside the constructor or restart().
    QMetaObject::invokeMethod(
        this, [this, runId = m_runId] { run(runId); }, Qt::QueuedConnection);
}

void LiveCollection::restart()
{
    if (m_suspended)
        return;
    m_retryTimer.stop();
    cancelSubscription();
    start();
}

void LiveCollection::suspend()
{
    m_suspended = true;
    m_streamDeliveredThisRun = false;
    m_retryTimer.stop();
    cancelSubscription();
    ++m_runId; // a pending run, its conversions and its snapshot writes stop at their next step
}

void LiveCollection::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    start();
}

void LiveCollection::discardValue()
{
    adopt(m_convert(RowList()));
    markData();
}

QCoro::Task<> LiveCollection::run(quint64 runId)
{
    if (m_runId != runId)
        co_return; // restarted before this run began
    const QPointer<LiveCollection> self(this);
    // A snapshot that cannot be read or does not convert is ignored.
    std::optional<std::any> records = co_await loadSnapshotRecords(m_source, m_convertText, m_convert);
    if (!self || m_runId != runId)
        co_return; // restarted or released meanwhile

    if (records) {
        deliver(std::move(*records));
        if (m_runId != runId)
            co_return; // a listener restarted the collection
    }
    subscribe();
}

void LiveCollection::subscribe()
{
    ++m_subscription;
    try {
        m_stream = m_source.openStream();
    } catch (const AppError &) {
        onStreamFailed();
        return;
    }
    connect(m_stream.get(), &TableStream::delivered, this, &LiveCollection::onDelivered);
    connect(m_stream.get(), &TableStream::failed, this, &LiveCollection::onStreamFailed);
    connect(m_stream.get(), &TableStream::ended, this, &LiveCollection::onStreamEnded);
}

void LiveCollection::onDelivered(const RowList &rows)
{
    convertDelivery(m_subscription, rows);
}

QCoro::Task<> LiveCollection::convertDelivery(quint64 subscription, RowList rows)
{
    const QPointer<LiveCollection> self(this);
    const quint64 conversion = ++m_conversionsStarted;
    std::optional<std::any> records = co_await convert(rows);
    if (!self || m_subscription != subscription)
        co_return; // the subscription failed or was cancelled meanwhile
    // A conversion that is already done when awaited goes on at once, ahead of an earlier one
    // whose continuation is still queued: that older list must not replace this newer one.
    if (conversion < m_newestConversionShown)
        co_return;
    m_newestConversionShown = conversion;
    if (!records) {
        onStreamFailed();
        co_return;
    }
    deliver(std::move(*records));
    // A list that does not convert is not saved either: the snapshot keeps the last list the
    // program could read, so the next offline start still shows it.
    if (m_subscription == subscription) { // a listener may have restarted the collection
        m_streamDeliveredThisRun = true;
        saveSnapshot(rows);
    }
}

void LiveCollection::onStreamFailed()
{
    cancelSubscription();
    m_streamDeliveredThisRun = false;
    const quint64 runId = m_runId;
    if (!m_deliveredThisRun)
        deliver(m_convert(RowList()));
    if (m_runId == runId) // a listener may have restarted the collection
        m_retryTimer.start();
}

void LiveCollection::onStreamEnded()
{
    // Lists the stream delivered before it ended are still shown once converted.
    dropStream();
}

void LiveCollection::cancelSubscription()
{
    ++m_subscription;
    dropStream();
}

void LiveCollection::dropStream()
{
    if (!m_stream)
        return;
    // This may run inside one of the stream's own signals: delete it once that has returned.
    m_stream->disconnect(this);
    m_stream.release()->deleteLater();
}

QFuture<std::optional<std::any>> LiveCollection::convert(const RowList &rows)
{
    return QtConcurrent::run(&m_converter, recordsOrNothing, m_convert, rows);
}

void LiveCollection::deliver(std::any records)
{
    adopt(std::move(records));
    m_deliveredThisRun = true;
    markData();
}

bool LiveCollection::isSettled() const
{
    return m_streamDeliveredThisRun && !m_writingSnapshot && !m_pendingSnapshot;
}

void LiveCollection::saveSnapshot(const RowList &rows)
{
    m_pendingSnapshot = PendingSnapshot{rows, m_runId};
    if (!m_writingSnapshot)
        writeSnapshots();
}

QCoro::Task<> LiveCollection::writeSnapshots()
{
    const QPointer<LiveCollection> self(this);
    m_writingSnapshot = true;
    while (m_pendingSnapshot) {
        const PendingSnapshot next = *std::exchange(m_pendingSnapshot, std::nullopt);
        const CollectionSource source = m_source;
        const QPointer<PreferencesStore> store = source.store;
        // The rows are texts already: the snapshot is their join.
        const QByteArray text = co_await QtConcurrent::run(&RowList::toJsonText, next.rows);
        if (!self || !store)
            co_return;
        if (next.runId != m_runId)
            continue; // restarted meanwhile: the new run saves its own lists
        try {
            co_await store->setUtf8Text(source.snapshotKey, text);
        } catch (const AppError &) {
            // The next delivery writes again.
        }
        if (!self)
            co_return;
    }
    m_writingSnapshot = false;
    if (isSettled())
        Q_EMIT settled();
}
