/*
 * Keeps a table's rows current from two sources, a full read and a channel's change events. Each
 * join starts a read through onJoined(), and onRead() installs its rows and replays what was held
 * back meanwhile. Events and the program's own writes both pass through merge(), which holds them
 * back during a read and applies them otherwise. A generation number marks the read that counts,
 * so results of abandoned reads are ignored. fail() is final: it gives up the channel, and a null
 * channel means the stream has ended.
 */
#include "core/backend/realtime/table_stream_impl.h"

#include "core/backend/realtime/realtime_channel.h"
#include "core/backend/realtime/realtime_client.h"
#include "core/backend/rest/json_body.h"
#include "core/errors/app_error.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QPointer>
#include <QtConcurrent>

#include <optional>

// Exactly one of the two is set by the time onRead() gets it.
struct TableStreamImpl::ReadResult
{
    std::optional<OrderedRowList> rows;
    std::optional<QString> error;
};

namespace {

QJsonObject changesConfig(const QString &table)
{
    const QJsonObject changes{{QStringLiteral("event"), QStringLiteral("*")},
                              {QStringLiteral("schema"), QStringLiteral("public")},
                              {QStringLiteral("table"), table}};
    return {
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
        {QStringLiteral("postgres_changes"), QJsonArray{changes}},
        {QStringLiteral("private"), false},
    };
}

} // namespace

TableStreamImpl::TableStreamImpl(RestClient rest, RealtimeClient *realtime, QString table, TableStreamOrder order,
                                 QObject *parent)
    : TableStream(parent)
    , m_rest(rest)
    , m_table(std::move(table))
    , m_order(order)
    , m_rows(order)
{
    // Each stream has a topic of its own, so two streams of one table never share replies.
    static quint64 lastStream = 0;
    // The third stream made, on a table "notes", gets the name "public:notes:3".
    m_channel =
        realtime->channel(QStringLiteral("public:%1:%2").arg(m_table).arg(++lastStream), changesConfig(m_table));
    connect(m_channel.get(), &RealtimeChannel::joined, this, &TableStreamImpl::onJoined);
    connect(m_channel.get(), &RealtimeChannel::interrupted, this, &TableStreamImpl::onInterrupted);
    connect(m_channel.get(), &RealtimeChannel::failed, this, &TableStreamImpl::fail);
    connect(m_channel.get(), &RealtimeChannel::received, this, &TableStreamImpl::onReceived);
    // Subscribing comes last, so the signals are already connected when the channel starts to
    // change state.
    m_channel->subscribe();
}

TableStreamImpl::~TableStreamImpl() = default;

void TableStreamImpl::onJoined()
{
    m_reading = true;
    m_heldBack.clear();
    readTable(++m_readGeneration);
}

QCoro::Task<> TableStreamImpl::readTable(quint64 generation)
{
    QPointer self(this);
    QueryBuilder query = m_rest.from(m_table).select();
    if (!m_order.column.isEmpty())
        query = query.order(m_order.column, m_order.descending);
    ReadResult result;
    try {
        const QByteArray text = co_await query.listText();
        // A whole table can be a hundred thousand rows: a long text is parsed off this thread.
        if (text.size() < workerParseBytes)
            result.rows = OrderedRowList::fromArrayText(text, m_order);
        else
            result.rows = co_await QtConcurrent::run(&OrderedRowList::fromArrayText, text, m_order);
        if (!result.rows)
            result.error = QStringLiteral("The backend's reply is not a list of rows");
    } catch (const AppError &error) {
        result.error = error.message();
    }
    if (self)
        onRead(generation, std::move(result));
}

void TableStreamImpl::onRead(quint64 generation, ReadResult result)
{
    // If read 3 is in flight when the socket drops, the generation goes to 4 and the rejoin reads
    // as 5, so a late result of 3 is ignored.
    if (generation != m_readGeneration)
        return;
    m_reading = false;
    if (result.error) {
        fail(*result.error);
        return;
    }
    m_rows = std::move(*result.rows);
    // Applied in order of arrival, so the last change to a row wins. One that the read already
    // included just meets its own row by id.
    for (const QJsonObject &change : std::as_const(m_heldBack))
        m_rows.apply(change);
    m_heldBack.clear();
    m_delivered = true;
    Q_EMIT delivered(m_rows.rows());
}

void TableStreamImpl::onInterrupted(const QString &message)
{
    if (!m_delivered) {
        fail(message);
        return;
    }
    // Drop a read in flight; the rejoin starts a fresh one.
    ++m_readGeneration;
    // The old list stays in place until the rejoin's read. Rows written by this program are still
    // merged into it and delivered.
    m_reading = false;
    m_heldBack.clear();
}

void TableStreamImpl::onReceived(const QString &event, const QJsonObject &payload)
{
    if (event != QLatin1String("postgres_changes"))
        return;
    const QJsonObject change = payload.value(QLatin1String("data")).toObject();
    const QString table = change.value(QLatin1String("table")).toString();
    // A change that names no table is accepted, as the channel was set up for this table alone.
    if (!table.isEmpty() && table != m_table)
        return;
    merge(change);
}

bool TableStreamImpl::follows() const
{
    return m_channel && (m_reading || m_delivered);
}

void TableStreamImpl::mergeWrittenRow(const QJsonObject &row)
{
    // UPDATE also serves for a new row, because apply() adds a row whose id it does not find.
    if (follows())
        merge(QJsonObject{{QStringLiteral("type"), QStringLiteral("UPDATE")}, {QStringLiteral("record"), row}});
}

void TableStreamImpl::merge(const QJsonObject &change)
{
    // onRead() replaces the whole list, so a change applied now would be lost with the old one.
    if (m_reading) {
        m_heldBack.append(change);
        return;
    }
    if (m_delivered && m_rows.apply(change))
        Q_EMIT delivered(m_rows.rows());
}

void TableStreamImpl::fail(const QString &message)
{
    // The channel is given up at the first failure, so failed() is emitted at most once.
    if (!m_channel)
        return;
    ++m_readGeneration;
    m_reading = false;
    // The channel may be the sender of the signal that brought us here.
    RealtimeChannel *channel = m_channel.release();
    // Deletion waits for the event loop, and until then the channel must not call back into this
    // stream.
    channel->disconnect(this);
    channel->deleteLater();
    Q_EMIT failed(message);
}
