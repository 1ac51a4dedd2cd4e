/*
 * Runs several channels over one WebSocket. join() lists a channel and either sends its join at
 * once or opens the socket, after which onConnected() joins the waiting ones. Incoming text goes
 * through onMessage(), which finds the channel by topic and turns the message into a state change
 * and a signal. An error, a disconnection and a missed heartbeat all end in onSocketClosed(),
 * which interrupts the channels and starts the reconnect timer. The list holds plain pointers, so
 * a channel must be released before it dies; its destructor does that.
 */
#include "core/backend/realtime/realtime_client.h"

#include "core/backend/realtime/realtime_channel.h"
#include "core/backend/transport.h"

#include <QJsonDocument>

#include <array>

using namespace std::chrono_literals;

namespace {

// Heartbeats go out on this topic. It belongs to no channel, since channel topics start with
// "realtime:".
const QString phoenixTopic = QStringLiteral("phoenix");

// Pauses before reconnecting after the first, second, third and every later failure.
constexpr std::array reconnectPauses{1000ms, 2000ms, 5000ms, 10000ms};

QString replyReason(const QJsonObject &payload)
{
    const QJsonObject response = payload.value(QLatin1String("response")).toObject();
    const QString reason = response.value(QLatin1String("reason")).toString();
    return reason.isEmpty() ? QStringLiteral("The change stream was refused") : reason;
}

} // namespace

RealtimeClient::RealtimeClient(Transport *transport, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
{
    m_heartbeat.setInterval(25s);
    m_reconnect.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::openSocket);
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        onSocketClosed(m_socket.closeReason().isEmpty() ? QStringLiteral("The change stream's connection closed")
                                                        : m_socket.closeReason());
    });
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this] { onSocketClosed(m_socket.errorString()); });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onMessage);
}

RealtimeClient::~RealtimeClient()
{
    // Channels outlive the client only in their owners' hands; cut them loose first.
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->m_client = nullptr;
    // The timers are declared after the socket and so are destroyed before it. A signal from the
    // closing socket must not reach handlers that still use them.
    m_socket.disconnect(this);
}

std::unique_ptr<RealtimeChannel> RealtimeClient::channel(const QString &name, QJsonObject config)
{
    // The constructor is private and open only to this friend class, so std::make_unique could not
    // call it.
    return std::unique_ptr<RealtimeChannel>(
        new RealtimeChannel(this, QLatin1String("realtime:") + name, std::move(config)));
}

void RealtimeClient::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    m_heartbeat.setInterval(interval);
}

void RealtimeClient::setAccessToken(const QString &token)
{
    // Channels that join later need nothing here: sendJoin() asks the transport for the token each
    // time.
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        if (channel->state() == RealtimeChannel::State::Joined)
            send(channel->topic(), QStringLiteral("access_token"), {{QStringLiteral("access_token"), token}},
                 channel->m_joinRef);
    }
}

void RealtimeClient::join(RealtimeChannel *channel)
{
    // A channel stays listed after it fails, so subscribing again does not connect its timer a
    // second time.
    if (!m_channels.contains(channel)) {
        m_channels.append(channel);
        connect(&channel->m_joinTimeout, &QTimer::timeout, this, [this, channel] { onJoinTimeout(channel); });
    }
    // With the socket still closed, this state is what makes onConnected() send the join later.
    channel->setState(RealtimeChannel::State::Joining);
    if (m_open)
        sendJoin(channel);
    else
        openSocket();
}

void RealtimeClient::release(RealtimeChannel *channel)
{
    // A channel that never subscribed is not listed, and the server knows nothing of it to leave.
    if (!m_channels.removeOne(channel))
        return;
    channel->m_joinTimeout.disconnect(this);
    const auto state = channel->state();
    if (m_open && (state == RealtimeChannel::State::Joined || state == RealtimeChannel::State::Joining))
        send(channel->topic(), QStringLiteral("phx_leave"), {}, channel->m_joinRef);
}

void RealtimeClient::openSocket()
{
    // join() may open the socket while the reconnect timer is still running; the timer then finds
    // one of these flags set and does nothing.
    if (m_open || m_opening || m_channels.isEmpty())
        return;
    m_opening = true;
    m_socket.open(m_transport->realtimeUrl());
}

void RealtimeClient::onConnected()
{
    m_opening = false;
    m_open = true;
    m_failedAttempts = 0;
    // A heartbeat sent on the previous socket will get no answer on this one. Left pending, it
    // would make the first tick declare the new connection dead.
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        // Failed channels are passed over; they join again only after another subscribe().
        if (channel->state() == RealtimeChannel::State::Joining ||
            channel->state() == RealtimeChannel::State::Interrupted)
            sendJoin(channel);
    }
}

void RealtimeClient::onSocketClosed(const QString &reason)
{
    // A failed open reports both an error and a disconnection; act once.
    if (!m_open && !m_opening)
        return;
    // Both flags are cleared before abort(), which can emit disconnected() itself; that nested
    // call then returns at the check above.
    m_open = false;
    m_opening = false;
    m_heartbeat.stop();
    m_socket.abort();

    // Signals may delete channels, so walk a copy and check each is still there.
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (!m_channels.contains(channel))
            continue;
        const auto state = channel->state();
        if (state == RealtimeChannel::State::Joining || state == RealtimeChannel::State::Joined) {
            channel->m_joinTimeout.stop();
            // The state is set before the signal, and the channel is not touched after it, because
            // the receiver may delete it.
            channel->setState(RealtimeChannel::State::Interrupted);
            Q_EMIT channel->interrupted(reason);
        }
    }
    // Checked after the signals, since their receivers may have released the last channel.
    if (!m_channels.isEmpty()) {
        // The count is capped at the last index: 0 failures so far give 1 s, then 2 s, 5 s, and 10
        // s from the fourth on. A successful connection sets it back to 0.
        const auto pause = reconnectPauses[std::min<size_t>(m_failedAttempts, reconnectPauses.size() - 1)];
        ++m_failedAttempts;
        m_reconnect.start(pause);
    }
}

void RealtimeClient::sendJoin(RealtimeChannel *channel)
{
    channel->setState(RealtimeChannel::State::Joining);
    // Each join gets a new number, sent as both ref and join_ref: onReply() matches the answer by
    // it, and onMessage() drops messages that carry an older one.
    channel->m_joinRef = nextRef();
    channel->m_joinTimeout.start(m_joinTimeout);
    // Kept because the transport may hold a newer token by the time a refusal arrives, and
    // joinRefused() must report the one that was sent.
    channel->m_joinToken = m_transport->bearerToken();
    send(channel->topic(), QStringLiteral("phx_join"), channel->joinPayload(channel->m_joinToken), channel->m_joinRef,
         channel->m_joinRef);
}

void RealtimeClient::onJoinTimeout(RealtimeChannel *channel)
{
    if (channel->state() != RealtimeChannel::State::Joining)
        return;
    // An answer that comes after this is ignored, since onReply() accepts one only while the
    // channel is joining.
    channel->setState(RealtimeChannel::State::Failed);
    Q_EMIT channel->failed(QStringLiteral("The change stream did not answer the subscription in time"));
}

void RealtimeClient::sendHeartbeat()
{
    // The check happens one interval after sending: at 25 s, a heartbeat sent at 0:25 and not
    // answered is noticed at 0:50.
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket is not.
        onSocketClosed(QStringLiteral("The change stream stopped answering"));
        return;
    }
    m_pendingHeartbeat = nextRef();
    send(phoenixTopic, QStringLiteral("heartbeat"), {}, {}, m_pendingHeartbeat);
}

void RealtimeClient::onMessage(const QString &text)
{
    // Text that is not a JSON object becomes an empty object. Its topic is then empty, matches no
    // channel, and the message is dropped.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value(QLatin1String("topic")).toString();
    const QString event = message.value(QLatin1String("event")).toString();
    const QString ref = message.value(QLatin1String("ref")).toString();
    const QJsonObject payload = message.value(QLatin1String("payload")).toObject();

    if (topic == phoenixTopic) {
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    RealtimeChannel *channel = channelFor(topic);
    if (!channel)
        return;
    // Messages of an earlier join of the same channel are stale.
    const QJsonValue joinRef = message.value(QLatin1String("join_ref"));
    // After a rejoin numbered "7", a message with join_ref "3" is dropped. A message without a
    // join_ref passes, as it cannot be told apart.
    if (joinRef.isString() && joinRef.toString() != channel->m_joinRef)
        return;

    if (event == QLatin1String("phx_reply")) {
        onReply(channel, ref, payload);
    } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        // A channel that is already failed or interrupted gets no further failure from a late
        // close.
        if (channel->state() == RealtimeChannel::State::Joined || channel->state() == RealtimeChannel::State::Joining) {
            channel->m_joinTimeout.stop();
            channel->setState(RealtimeChannel::State::Failed);
            Q_EMIT channel->failed(QStringLiteral("The change stream closed the subscription"));
        }
    } else if (event == QLatin1String("system") &&
               payload.value(QLatin1String("status")).toString() == QLatin1String("error")) {
        // The server accepted the join but could not set up what it asked for, e.g. a table
        // outside the change publication.
        if (channel->state() == RealtimeChannel::State::Joined) {
            channel->setState(RealtimeChannel::State::Failed);
            const QString message = payload.value(QLatin1String("message")).toString();
            Q_EMIT channel->failed(message.isEmpty() ? QStringLiteral("The change stream could not be set up")
                                                     : message);
        }
    } else if (channel->state() == RealtimeChannel::State::Joined) {
        // Events that arrive before the join is answered are dropped. System messages whose status
        // is not "error" come through here too.
        Q_EMIT channel->received(event, payload);
    }
}

void RealtimeClient::onReply(RealtimeChannel *channel, const QString &ref, const QJsonObject &payload)
{
    // Replies to other messages, such as a token update, carry a different ref and end here.
    if (ref != channel->m_joinRef || channel->state() != RealtimeChannel::State::Joining)
        return;
    channel->m_joinTimeout.stop();
    if (payload.value(QLatin1String("status")).toString() == QLatin1String("ok")) {
        channel->setState(RealtimeChannel::State::Joined);
        Q_EMIT channel->joined();
    } else {
        channel->setState(RealtimeChannel::State::Failed);
        // Copied first, because a receiver of failed() may delete the channel before joinRefused()
        // is emitted.
        const QString token = channel->m_joinToken;
        Q_EMIT channel->failed(replyReason(payload));
        Q_EMIT joinRefused(token);
    }
}

void RealtimeClient::send(const QString &topic, const QString &event, const QJsonObject &payload,
                          const QString &joinRef, const QString &ref)
{
    // Nothing is queued while the socket is closed; onConnected() sends the joins anew.
    if (!m_open)
        return;
    const QJsonObject message{
        {QStringLiteral("topic"), topic},
        {QStringLiteral("event"), event},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("ref"), ref.isEmpty() ? nextRef() : ref},
        {QStringLiteral("join_ref"), joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef)},
    };
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QString RealtimeClient::nextRef()
{
    // One counter serves heartbeats, joins and other messages and is not reset on reconnection, so
    // numbers from an earlier socket do not come back.
    return QString::number(++m_lastRef);
}

RealtimeChannel *RealtimeClient::channelFor(const QString &topic) const
{
    // The first match wins, so subscribed channels need distinct topics.
    for (RealtimeChannel *channel : m_channels) {
        if (channel->topic() == topic)
            return channel;
    }
    return nullptr;
}
