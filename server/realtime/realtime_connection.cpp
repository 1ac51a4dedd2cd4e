/*
 * Serves one client socket from two sides: text frames are decoded and dispatched by topic and
 * event, and row changes are matched against the open channels and pushed out. Both sides work on
 * m_channels, where each topic holds its user, token expiry and bindings. A single timer serves
 * all channels, set for the earliest expiry and set anew after a join, a renewal, a leave or a
 * sweep of expired channels. A channel enters the map only once its token and all its bindings
 * have been accepted.
 */
#include "server/realtime/realtime_connection.h"

#include <QJsonArray>
#include <QWebSocket>

#include <algorithm>
#include <limits>

namespace {

const QString kPhoenixTopic = QStringLiteral("phoenix");
const QString kTopicPrefix = QStringLiteral("realtime:");
const QString kStatusOk = QStringLiteral("ok");
const QString kStatusError = QStringLiteral("error");

// Clients send small control messages only; anything bigger is not one of ours.
constexpr quint64 kMaxIncomingMessageBytes = 64 * 1024;
// As many channels as a client may keep open on one socket.
constexpr qsizetype kMaxChannels = 100;

QJsonObject reason(const QString &text)
{
    return QJsonObject{{QLatin1String("reason"), text}};
}

} // namespace

RealtimeConnection::RealtimeConnection(QWebSocket *socket, PhoenixCodec codec, AccessTokenVerifier verifier,
                                       QString socketToken, ServerClock clock, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_codec(codec)
    , m_verifier(std::move(verifier))
    , m_socketToken(std::move(socketToken))
    , m_clock(std::move(clock))
{
    // As a child object the socket is destroyed together with the connection.
    m_socket->setParent(this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    m_expiryTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, &RealtimeConnection::closeExpiredChannels);
    // Started here so that silentFor() counts from the connection's start until the first message
    // arrives.
    m_lastHeard.start();
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeConnection::handleText);
    connect(m_socket, &QWebSocket::disconnected, this, &RealtimeConnection::closed);
}

void RealtimeConnection::deliver(const RowChange &change, const QJsonObject &data)
{
    bool sawExpired = false;
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        const Channel &channel = it.value();
        // Rows always have an owner, so a channel without a user never matches.
        if (channel.userId.isEmpty() || channel.userId != change.userId)
            continue;
        // Expiry is tested for each change, so a late timer cannot let one through. The channel is
        // only noted here, because closing it would remove it from the map under the iterator.
        if (hasExpired(channel)) {
            sawExpired = true;
            continue;
        }
        // A channel gets one event per change, listing each binding that matched: if binding 3
        // wants INSERT and binding 4 wants "*", an insert carries the ids [3, 4].
        QJsonArray ids;
        for (const ChangeBinding &binding : channel.bindings) {
            if (binding.matches(change))
                ids.append(binding.id());
        }
        if (ids.isEmpty())
            continue;
        push(it.key(), channel.joinRef, QStringLiteral("postgres_changes"),
             QJsonObject{{QLatin1String("ids"), ids}, {QLatin1String("data"), data}});
    }
    if (sawExpired)
        closeExpiredChannels();
}

void RealtimeConnection::close(const QString &reason)
{
    // The timer below has the socket as its context, so the pending abort is dropped if the socket
    // is destroyed first.
    m_socket->close(QWebSocketProtocol::CloseCodeGoingAway, reason);
    // A peer that never answers the close frame is cut off.
    QTimer::singleShot(std::chrono::seconds(5), m_socket, &QWebSocket::abort);
}

void RealtimeConnection::handleText(const QString &text)
{
    // Restarted before decoding, so even text that cannot be decoded counts as a sign of life.
    m_lastHeard.restart();
    const auto message = m_codec.decode(text);
    if (!message)
        return; // not a message of the protocol this socket speaks; nothing to answer to

    // This topic belongs to the socket itself and needs no join. Events on it other than a
    // heartbeat get no answer.
    if (message->topic == kPhoenixTopic) {
        if (message->event == QLatin1String("heartbeat"))
            reply(*message, kStatusOk, {});
        return;
    }
    if (message->event == QLatin1String("phx_join")) {
        join(*message);
        return;
    }
    // Joins are handled above because their topic need not be open yet. renewToken and leave rely
    // on this check: they look the topic up without testing that it exists.
    if (!m_channels.contains(message->topic)) {
        reply(*message, kStatusError, reason(QStringLiteral("unmatched topic")));
        return;
    }
    if (message->event == QLatin1String("access_token"))
        renewToken(*message);
    else if (message->event == QLatin1String("phx_leave"))
        leave(*message);
    else
        reply(*message, kStatusError,
              reason(QStringLiteral("event \"%1\" is not offered; this server sends postgres_changes only")
                         .arg(message->event)));
}

void RealtimeConnection::join(const PhoenixMessage &message)
{
    if (!message.topic.startsWith(kTopicPrefix)) {
        reply(message, kStatusError, reason(QStringLiteral("unmatched topic")));
        return;
    }
    // Joining a topic again replaces the earlier join, as a Phoenix server does.
    m_channels.remove(message.topic);
    // Counted after the removal above, so a client with 100 channels can still rejoin one of them:
    // it counts as 99 here.
    if (m_channels.size() >= kMaxChannels) {
        reply(message, kStatusError,
              reason(QStringLiteral("too many channels on one socket; leave one before joining another (at most %1)")
                         .arg(kMaxChannels)));
        return;
    }

    const QJsonValue tokenValue = message.payload.value(QLatin1String("access_token"));
    // Only a text counts as the join's own token; a missing or null value falls back to the
    // socket's.
    const QString token = tokenValue.isString() ? tokenValue.toString() : m_socketToken;
    const auto claims = m_verifier(token);
    if (!claims) {
        reply(message, kStatusError,
              reason(QStringLiteral("the access token is invalid or has expired; sign in again")));
        return;
    }

    // The ref of the join message becomes the channel's joinRef, which later pushes carry so that
    // the client can tell which join they belong to.
    Channel channel{message.ref, claims->userId, claims->expiresAt, {}};
    const QJsonObject config = message.payload.value(QLatin1String("config")).toObject();
    QJsonArray replyEntries;
    for (const QJsonValue &entry : config.value(QLatin1String("postgres_changes")).toArray()) {
        QString error;
        // Ids count up over the whole connection and are not reused: if the first join takes 1 and
        // 2, the next starts at 3. They therefore stay distinct across channels and rejoins.
        auto binding = ChangeBinding::fromJoinEntry(entry.toObject(), m_nextBindingId++, &error);
        // One refused entry refuses the whole join. The channel is still a local here, so nothing
        // has to be undone.
        if (!binding) {
            reply(message, kStatusError, reason(error));
            return;
        }
        replyEntries.append(binding->toReplyEntry());
        channel.bindings.push_back(std::move(*binding));
    }
    // Has to be read before the channel is moved into the map, which takes its bindings away.
    const bool wantsChanges = !channel.bindings.empty();
    m_channels.insert(message.topic, std::move(channel));
    scheduleExpiryCheck();

    // The reply goes out ahead of the pushes, so the client knows the binding ids before anything
    // else arrives on the channel.
    reply(message, kStatusOk, QJsonObject{{QLatin1String("postgres_changes"), replyEntries}});
    const QJsonValue joinRef = message.ref;
    if (config.value(QLatin1String("presence")).toObject().value(QLatin1String("enabled")).toBool())
        push(message.topic, joinRef, QStringLiteral("presence_state"), {});
    if (wantsChanges) {
        // The channel name is the topic without its prefix: "realtime:orders" is reported as
        // "orders".
        push(message.topic, joinRef, QStringLiteral("system"),
             QJsonObject{{QLatin1String("status"), kStatusOk},
                         {QLatin1String("message"), QStringLiteral("Subscribed to PostgreSQL")},
                         {QLatin1String("extension"), QStringLiteral("postgres_changes")},
                         {QLatin1String("channel"), message.topic.mid(kTopicPrefix.size())}});
    }
}

void RealtimeConnection::renewToken(const PhoenixMessage &message)
{
    // The reference holds only while the entry is in the map; after closeChannel it must not be
    // used.
    Channel &channel = m_channels[message.topic];
    const auto claims = m_verifier(message.payload.value(QLatin1String("access_token")).toString());
    // A channel keeps the user it joined as; a token of someone else ends it like a bad one.
    if (!claims || claims->userId != channel.userId) {
        reply(message, kStatusError,
              reason(QStringLiteral("the access token is invalid or has expired; sign in again")));
        closeChannel(message.topic, QStringLiteral("the access token is invalid or has expired; sign in again"));
        return;
    }
    // Only the expiry changes. The bindings and their ids stay, so changes keep flowing without a
    // new join.
    channel.expiresAt = claims->expiresAt;
    scheduleExpiryCheck();
    reply(message, kStatusOk, {});
}

void RealtimeConnection::leave(const PhoenixMessage &message)
{
    // take() removes the channel but hands back its joinRef, which the closing push still needs.
    const QJsonValue joinRef = m_channels.take(message.topic).joinRef;
    scheduleExpiryCheck();
    reply(message, kStatusOk, {});
    push(message.topic, joinRef, QStringLiteral("phx_close"), {});
}

// The request's own refs and topic are echoed so that the client can pair the answer with its
// message. Testing isNull() is enough, because decoding has turned a missing ref into null.
void RealtimeConnection::reply(const PhoenixMessage &request, const QString &status, const QJsonObject &response)
{
    if (request.ref.isNull())
        return; // the client asked for no reply
    m_socket->sendTextMessage(m_codec.encode(
        PhoenixMessage{request.joinRef, request.ref, request.topic, QStringLiteral("phx_reply"),
                       QJsonObject{{QLatin1String("status"), status}, {QLatin1String("response"), response}}}));
}

void RealtimeConnection::push(const QString &topic, const QJsonValue &joinRef, const QString &event,
                              const QJsonObject &payload)
{
    m_socket->sendTextMessage(m_codec.encode(PhoenixMessage{joinRef, QJsonValue::Null, topic, event, payload}));
}

void RealtimeConnection::closeChannel(const QString &topic, const QString &reasonText)
{
    // The timer is left as it is: closeExpiredChannels sets it after its loop, and after a failed
    // renewal it at worst wakes once, finds nothing expired and is set anew.
    const QJsonValue joinRef = m_channels.take(topic).joinRef;
    push(topic, joinRef, QStringLiteral("system"),
         QJsonObject{{QLatin1String("status"), kStatusError},
                     {QLatin1String("message"), reasonText},
                     {QLatin1String("extension"), QStringLiteral("system")},
                     {QLatin1String("channel"), topic.mid(kTopicPrefix.size())}});
    push(topic, joinRef, QStringLiteral("phx_close"), {});
}

void RealtimeConnection::closeExpiredChannels()
{
    // The topics are collected first, because closeChannel removes entries and would invalidate
    // the iterator.
    QStringList expired;
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        if (hasExpired(it.value()))
            expired.append(it.key());
    }
    for (const QString &topic : expired)
        closeChannel(topic, QStringLiteral("the access token has expired; sign in again"));
    // The timer fires once per start, so it must be set again even when nothing had expired, as
    // after a wait cut to one day.
    scheduleExpiryCheck();
}

void RealtimeConnection::scheduleExpiryCheck()
{
    // The maximum stands for "no channel expires". Channels with expiresAt 0 are skipped, since 0
    // would otherwise win as the earliest.
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const Channel &channel : std::as_const(m_channels)) {
        if (channel.expiresAt != 0)
            earliest = std::min(earliest, channel.expiresAt);
    }
    if (earliest == std::numeric_limits<qint64>::max()) {
        m_expiryTimer.stop();
        return;
    }
    // Wake just after the token has run out; a far expiry is checked again a day later.
    constexpr qint64 kOneDayMs = 24 * 3600 * 1000;
    // With an expiry at second 1000 and the clock at 998000 ms, the wait is 2050 ms. The extra 50
    // ms matter because hasExpired counts whole seconds: waking at 999999 ms would still read 999
    // and close nothing.
    const qint64 waitMs = earliest * 1000 - m_clock().toMSecsSinceEpoch() + 50;
    // An expiry already past gives a negative wait, which is raised to 0 so that the check runs at
    // once.
    m_expiryTimer.start(std::chrono::milliseconds(std::clamp<qint64>(waitMs, 0, kOneDayMs)));
}

bool RealtimeConnection::hasExpired(const Channel &channel) const
{
    // The expiry second itself counts as expired: a token with expiresAt 1000 ends when the clock
    // reaches 1000.
    return channel.expiresAt != 0 && channel.expiresAt <= m_clock().toSecsSinceEpoch();
}
