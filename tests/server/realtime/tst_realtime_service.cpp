// The change streams over a bare HTTP server: which sockets are let in, what a join answers,
// and that each socket sees its own user's changes only, for as long as its token is good.

#include "phoenix_test_client.h"
#include "server/change_feed.h"
#include "server/realtime/realtime_service.h"

#include <QDateTime>
#include <QHash>
#include <QTest>
#include <QWebSocketServer>

namespace {

const QString kAnonKey = QStringLiteral("anon-key");
const QString kTopic = QStringLiteral("realtime:transactions-stream");

QJsonObject allChangesOf(const QString &table)
{
    return QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", table}};
}

RowChange insertOf(const QString &userId, int id, const QString &table = QStringLiteral("transactions"))
{
    return RowChange{table,
                     QStringLiteral("INSERT"),
                     QJsonObject{{"id", id}, {"amount", 12.5}, {"user_id", userId}},
                     QJsonObject{},
                     userId,
                     QStringLiteral("2026-08-01T10:00:00Z")};
}

} // namespace

// Runs a RealtimeService on a local QWebSocketServer in the test's own process. The tests act from
// three sides: PhoenixTestClient is the socket client, m_feed->publish() supplies row changes, and
// m_tokens with m_clockAheadSeconds stands behind the token verifier and the clock. To show that a
// message was not sent, several tests wait for another message that must arrive and then look at
// what came in by then, instead of sleeping.
class RealtimeServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void socketsAreLetInOnlyWithKeyPathAndVersion_data();
    void socketsAreLetInOnlyWithKeyPathAndVersion();
    void heartbeatIsAnswered_data();
    void heartbeatIsAnswered();
    void joinRepliesWithBindingIdsAndSubscribedMessage();
    void joinWithUnusableConfigIsRefused();
    void changesReachEverySocketOfTheOwnerAndNoOther();
    void changeEventCarriesRecordsOfItsType_data();
    void changeEventCarriesRecordsOfItsType();
    void badTokenGetsErrorReplyAndNoData_data();
    void badTokenGetsErrorReplyAndNoData();
    void channelClosesWhenItsTokenExpires();
    void renewedTokenKeepsChannelOpenPastOldExpiry_data();
    void renewedTokenKeepsChannelOpenPastOldExpiry();
    void renewalWithAnotherUsersTokenClosesChannel();
    void leaveClosesChannelAndStopsData();
    void closedSocketsAreForgotten();
    void channelsPerSocketAreCapped();
    void oversizedMessageClosesSocket();
    void silentSocketsAreClosedAndNewOnesRefusedPastTheCap();

private:
    // A token the fake verifier accepts until `expiresAt` (0: a far future).
    QString tokenFor(const QString &userId, qint64 expiresAt = 0);
    // Returns null if the handshake failed. A client that the service closes right after the
    // handshake is still returned.
    std::unique_ptr<PhoenixTestClient> connectedClient(const QString &apiKey = kAnonKey,
                                                       const QString &vsn = QStringLiteral("1.0.0"));
    // Joins kTopic with `token` for all changes of transactions; fails the test otherwise.
    void joinTransactions(PhoenixTestClient &client, const QString &token, const QString &topic = kTopic);

    std::unique_ptr<QWebSocketServer> m_sockets;
    std::unique_ptr<ChangeFeed> m_feed;
    // Built with raw pointers to m_sockets and m_feed, so it must be destroyed before them; being
    // declared after both ensures that when the members are destroyed.
    std::unique_ptr<RealtimeService> m_service;
    // Both the fake verifier and the service's clock read the time here, so changing
    // m_clockAheadSeconds moves the two together.
    qint64 now() const { return QDateTime::currentSecsSinceEpoch() + m_clockAheadSeconds; }

    QHash<QString, AccessClaims> m_tokens;
    qint64 m_clockAheadSeconds = 0; // how far the server's clock runs ahead of the real one
    quint16 m_port = 0;
};

// Qt Test calls this before each test function and each data row, so every case starts with no
// tokens, an unshifted clock and new server objects.
void RealtimeServiceTest::init()
{
    m_tokens.clear();
    m_clockAheadSeconds = 0;
    m_sockets = std::make_unique<QWebSocketServer>(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    m_feed = std::make_unique<ChangeFeed>();
    m_service = std::make_unique<RealtimeService>(
        m_sockets.get(), m_feed.get(),
        [this](const QString &token) -> std::optional<AccessClaims> {
            // The table is searched at each call, so tokens created after init() are known too.
            const auto it = m_tokens.constFind(token);
            // A token is already expired in the second named by expiresAt: with expiresAt 100 it
            // is good at 99 and refused at 100.
            if (it == m_tokens.cend() || it->expiresAt <= now())
                return std::nullopt;
            return *it;
        },
        kAnonKey);
    m_service->setClock([this] { return QDateTime::fromSecsSinceEpoch(now()); });
    // Port 0 lets the system pick a free port, which can be read only once listening has begun.
    QVERIFY(m_sockets->listen(QHostAddress::LocalHost, 0));
    m_port = m_sockets->serverPort();
}

void RealtimeServiceTest::cleanup()
{
    // Reverse order of creation: the service holds pointers to the feed and the socket server, so
    // they have to outlive it.
    m_service.reset();
    m_feed.reset();
    m_sockets.reset();
}

QString RealtimeServiceTest::tokenFor(const QString &userId, qint64 expiresAt)
{
    // The number of tokens so far keeps two tokens of one user apart: the first two made for alice
    // are token-alice-0 and token-alice-1.
    const QString token = QStringLiteral("token-%1-%2").arg(userId).arg(m_tokens.size());
    // An expiry of 0 becomes one hour from now() as the test clock stands at this moment, shift
    // included.
    m_tokens.insert(token,
                    AccessClaims{userId, QStringLiteral("authenticated"), userId + QStringLiteral("@example.com"),
                                 expiresAt ? expiresAt : now() + 3600});
    return token;
}

std::unique_ptr<PhoenixTestClient> RealtimeServiceTest::connectedClient(const QString &apiKey, const QString &vsn)
{
    auto client = std::make_unique<PhoenixTestClient>(vsn);
    if (!client->open(m_port, apiKey))
        return nullptr;
    return client;
}

void RealtimeServiceTest::joinTransactions(PhoenixTestClient &client, const QString &token, const QString &topic)
{
    // A failing QCOMPARE returns from this helper only; the calling test is marked as failed but
    // goes on.
    const QJsonObject reply = client.join(topic, token, QJsonArray{allChangesOf("transactions")});
    QCOMPARE(reply.value("status").toString(), QStringLiteral("ok"));
}

void RealtimeServiceTest::socketsAreLetInOnlyWithKeyPathAndVersion_data()
{
    QTest::addColumn<QString>("apiKey"); // "<user>" stands for a valid token of a user
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("vsn");
    QTest::addColumn<QString>("outcome"); // "open", or "closed" after the handshake

    const QString path = RealtimeService::path();
    QTest::newRow("publishable key, v1") << kAnonKey << path << "1.0.0"
                                         << "open";
    QTest::newRow("publishable key, v2") << kAnonKey << path << "2.0.0"
                                         << "open";
    QTest::newRow("user token as key") << "<user>" << path << "1.0.0"
                                       << "open";
    QTest::newRow("wrong key") << "not-the-key" << path << "1.0.0"
                               << "closed";
    QTest::newRow("no key") << QString() << path << "1.0.0"
                            << "closed";
    QTest::newRow("unknown version") << kAnonKey << path << "3.0.0"
                                     << "closed";
    QTest::newRow("other path") << kAnonKey << "/realtime/v1/other"
                                << "1.0.0"
                                << "closed";
}

void RealtimeServiceTest::socketsAreLetInOnlyWithKeyPathAndVersion()
{
    QFETCH(QString, apiKey);
    QFETCH(QString, path);
    QFETCH(QString, vsn);
    QFETCH(QString, outcome);
    // The placeholder is replaced here rather than in the data function, because init() runs
    // before each row and clears m_tokens.
    if (apiKey == "<user>")
        apiKey = tokenFor("alice");

    PhoenixTestClient client(vsn);
    // Even the refused rows complete the handshake: the service turns a socket away by closing it
    // afterwards, so open() has to return true for all of them.
    QVERIFY(client.open(m_port, apiKey, path));
    if (outcome == "open") {
        // An accepted socket stays open and speaks the protocol.
        QCOMPARE(client.replyTo(client.send("phoenix", "heartbeat", {})).value("status").toString(), "ok");
        QCOMPARE(m_service->connectionCount(), 1);
    } else if (outcome == "closed") {
        const auto code = client.waitForClose();
        QVERIFY(code.has_value());
        QCOMPARE(*code, int(QWebSocketProtocol::CloseCodePolicyViolated));
    }
    // The client can see the close before the service has dropped its entry, so the count is
    // polled.
    if (outcome != "open")
        QVERIFY(QTest::qWaitFor([this] { return m_service->connectionCount() == 0; }, 1000));
}

void RealtimeServiceTest::heartbeatIsAnswered_data()
{
    QTest::addColumn<QString>("vsn");
    QTest::newRow("object framing") << "1.0.0";
    QTest::newRow("array framing") << "2.0.0";
}

void RealtimeServiceTest::heartbeatIsAnswered()
{
    QFETCH(QString, vsn);
    auto client = connectedClient(kAnonKey, vsn);
    QVERIFY(client);
    const QString ref = client->send("phoenix", "heartbeat", {});
    // Matched by ref alone, unlike replyTo(), so that a wrong event or topic shows up in the
    // comparisons below and not as a time-out.
    const auto reply = client->waitFor([&](const QJsonObject &m) { return m.value("ref") == ref; });
    QVERIFY(reply);
    QCOMPARE(reply->value("topic").toString(), "phoenix");
    QCOMPARE(reply->value("event").toString(), "phx_reply");
    QCOMPARE(reply->value("payload").toObject(), (QJsonObject{{"status", "ok"}, {"response", QJsonObject{}}}));
}

void RealtimeServiceTest::joinRepliesWithBindingIdsAndSubscribedMessage()
{
    auto client = connectedClient();
    QVERIFY(client);
    // The two entries differ in event, table and filter, so swapped or merged replies would be
    // noticed.
    const QJsonArray changes{
        allChangesOf("transactions"),
        QJsonObject{{"event", "INSERT"}, {"schema", "public"}, {"table", "accounts"}, {"filter", "id=eq.3"}}};
    const QJsonObject reply = client->join(kTopic, tokenFor("alice"), changes);
    QCOMPARE(reply.value("status").toString(), "ok");

    // Clients pair the entries by position and compare every field they sent, so the reply
    // echoes them unchanged, adds an id, and adds no filter that was not asked for.
    const QJsonArray entries = reply.value("response").toObject().value("postgres_changes").toArray();
    QCOMPARE(entries.size(), 2);
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries.at(i).toObject();
        QVERIFY(entry.value("id").isDouble());
        entry.remove("id");
        // With the id taken off, equality covers every remaining key; for entry 0 a filter key,
        // even an empty one, would fail here.
        QCOMPARE(entry, changes.at(i).toObject());
    }
    QVERIFY(entries.at(0)["id"] != entries.at(1)["id"]);

    const auto system = client->waitFor([](const QJsonObject &m) { return m.value("event") == "system"; });
    QVERIFY(system);
    QCOMPARE(system->value("topic").toString(), kTopic);
    // The channel field is the topic without its realtime: prefix.
    QCOMPARE(system->value("payload").toObject(),
             (QJsonObject{{"status", "ok"},
                          {"message", "Subscribed to PostgreSQL"},
                          {"extension", "postgres_changes"},
                          {"channel", "transactions-stream"}}));
}

void RealtimeServiceTest::joinWithUnusableConfigIsRefused()
{
    auto client = connectedClient();
    QVERIFY(client);
    const QString token = tokenFor("alice");
    // One unusable thing per case: an unknown event, a schema other than public, an unsupported
    // filter operator, and a topic without the realtime: prefix.
    const struct
    {
        QString topic;
        QJsonObject change;
    } cases[] = {
        {kTopic, QJsonObject{{"event", "TRUNCATE"}, {"schema", "public"}, {"table", "accounts"}}},
        {kTopic, QJsonObject{{"event", "*"}, {"schema", "auth"}, {"table", "users"}}},
        {kTopic, QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "accounts"}, {"filter", "id=like.3"}}},
        {QStringLiteral("room:lobby"), allChangesOf("accounts")},
    };
    for (const auto &c : cases) {
        // All cases use one socket, so a refused join must leave the socket usable for the next
        // one.
        const QJsonObject reply = client->join(c.topic, token, QJsonArray{c.change});
        QCOMPARE(reply.value("status").toString(), "error");
        QVERIFY(!reply.value("response").toObject().value("reason").toString().isEmpty());
    }
}

void RealtimeServiceTest::changesReachEverySocketOfTheOwnerAndNoOther()
{
    auto aliceFirst = connectedClient();
    auto aliceSecond = connectedClient();
    auto bob = connectedClient();
    QVERIFY(aliceFirst && aliceSecond && bob);
    // Each join gets a token of its own; Alice's two sockets are linked only by the user id in the
    // claims.
    joinTransactions(*aliceFirst, tokenFor("alice"));
    joinTransactions(*aliceSecond, tokenFor("alice"));
    joinTransactions(*bob, tokenFor("bob"));

    m_feed->publish(insertOf("alice", 1));
    m_feed->publish(insertOf("bob", 2));

    QVERIFY(aliceFirst->waitForChange(kTopic, 1));
    QVERIFY(aliceSecond->waitForChange(kTopic, 1));
    QVERIFY(bob->waitForChange(kTopic, 2));
    // Each socket's messages arrive in order: by the time Bob has his own change he would
    // already hold Alice's, and Alice's sockets got her change before Bob's.
    QCOMPARE(bob->received(kTopic, "postgres_changes").size(), 1);
    m_feed->publish(insertOf("alice", 3));
    QVERIFY(aliceFirst->waitForChange(kTopic, 3));
    QVERIFY(aliceSecond->waitForChange(kTopic, 3));
    // Change 3 was published after Bob's change 2, so once it has arrived a stray change 2 would
    // be in the list too; the count of 2 stands for changes 1 and 3.
    QCOMPARE(aliceFirst->received(kTopic, "postgres_changes").size(), 2);
    QCOMPARE(aliceSecond->received(kTopic, "postgres_changes").size(), 2);
}

void RealtimeServiceTest::changeEventCarriesRecordsOfItsType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QJsonObject>("oldRecord");
    QTest::addColumn<QJsonObject>("sentRecord");
    QTest::addColumn<QJsonObject>("sentOldRecord");

    // The feed knows whole rows; the wire carries what Supabase sends under the default replica
    // identity: no old row of an update, only the key of a deleted row.
    const QJsonObject now{{"id", 7}, {"amount", 3.5}, {"category", "餐饮"}, {"user_id", "alice"}};
    const QJsonObject before{{"id", 7}, {"amount", 2}, {"category", "餐饮"}, {"user_id", "alice"}};
    QTest::newRow("insert") << "INSERT" << now << QJsonObject{} << now << QJsonObject{};
    QTest::newRow("update") << "UPDATE" << now << before << now << QJsonObject{};
    QTest::newRow("delete") << "DELETE" << QJsonObject{} << before << QJsonObject{} << QJsonObject{{"id", 7}};
}

void RealtimeServiceTest::changeEventCarriesRecordsOfItsType()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, record);
    QFETCH(QJsonObject, oldRecord);
    QFETCH(QJsonObject, sentRecord);
    QFETCH(QJsonObject, sentOldRecord);
    auto client = connectedClient();
    QVERIFY(client);
    joinTransactions(*client, tokenFor("alice"));

    m_feed->publish(RowChange{"transactions", type, record, oldRecord, "alice", "2026-08-01T10:00:00Z"});
    // Works for all three rows because waitForChange() looks for the id in either record; the
    // delete is found by its old one.
    const auto event = client->waitForChange(kTopic, 7);
    QVERIFY(event);
    // The system message was sent for the join, so equal join_ref values tie the change to that
    // same join.
    QCOMPARE(event->value("join_ref"), client->received(kTopic, "system").first().value("join_ref"));
    const QJsonObject payload = event->value("payload").toObject();
    QCOMPARE(payload.value("ids").toArray().size(), 1);
    const QJsonObject data = payload.value("data").toObject();
    QCOMPARE(data.value("type").toString(), type);
    QCOMPARE(data.value("schema").toString(), "public");
    QCOMPARE(data.value("table").toString(), "transactions");
    QCOMPARE(data.value("commit_timestamp").toString(), "2026-08-01T10:00:00Z");
    QCOMPARE(data.value("record").toObject(), sentRecord);
    QCOMPARE(data.value("old_record").toObject(), sentOldRecord);
    QVERIFY(data.value("errors").isNull());
    // The column list is the table's, with PostgreSQL's type names.
    const QJsonArray columns = data.value("columns").toArray();
    // The published rows have at most four fields, and the delete has no new record at all, so
    // these eleven columns cannot come from the row.
    QCOMPARE(columns.size(), 11);
    QCOMPARE(columns.at(0).toObject(), QJsonObject({{"name", "id"}, {"type", "int8"}}));
    QCOMPARE(columns.at(1).toObject(), QJsonObject({{"name", "user_id"}, {"type", "uuid"}}));
    QCOMPARE(columns.at(4).toObject(), QJsonObject({{"name", "amount"}, {"type", "float8"}}));
    QCOMPARE(columns.at(8).toObject(), QJsonObject({{"name", "time"}, {"type", "timestamp"}}));
    QCOMPARE(columns.at(10).toObject(), QJsonObject({{"name", "order_id"}, {"type", "text"}}));
}

void RealtimeServiceTest::badTokenGetsErrorReplyAndNoData_data()
{
    QTest::addColumn<QString>("token"); // "<expired>" stands for a token whose time is up
    QTest::newRow("unknown token") << "forged-token";
    QTest::newRow("expired token") << "<expired>";
    QTest::newRow("empty token") << "";
}

void RealtimeServiceTest::badTokenGetsErrorReplyAndNoData()
{
    QFETCH(QString, token);
    // Ten seconds in the past by the test clock: the verifier knows this token and refuses it for
    // its time alone.
    if (token == "<expired>")
        token = tokenFor("alice", now() - 10);

    auto client = connectedClient();
    QVERIFY(client);
    const QJsonObject reply = client->join(kTopic, token, QJsonArray{allChangesOf("transactions")});
    QCOMPARE(reply.value("status").toString(), "error");
    QVERIFY(reply.value("response").toObject().value("reason").toString().contains("token"));

    // A second, good channel on the same socket is the marker: once its change is in, a change
    // for the refused channel would have come first.
    const QString goodTopic = QStringLiteral("realtime:marker");
    joinTransactions(*client, tokenFor("alice"), goodTopic);
    m_feed->publish(insertOf("alice", 1));
    QVERIFY(client->waitForChange(goodTopic, 1));
    QVERIFY(client->received(kTopic, "postgres_changes").isEmpty());
    QVERIFY(client->received(kTopic, "system").isEmpty());
}

void RealtimeServiceTest::channelClosesWhenItsTokenExpires()
{
    auto client = connectedClient();
    QVERIFY(client);
    // The expiry lies 60 seconds ahead, so with the clock moved by 59 about one second is left.
    joinTransactions(*client, tokenFor("alice", now() + 60));
    // The server's clock jumps to a second before the expiry; the next join re-arms its check,
    // so the channel closes about a second later however slowly the joins themselves went.
    m_clockAheadSeconds = 59;
    const QString markerTopic = QStringLiteral("realtime:marker");
    // This token is made after the jump and lasts an hour from the shifted time, so the marker
    // channel outlives the first one.
    joinTransactions(*client, tokenFor("alice"), markerTopic);

    const auto closed = client->waitFor(
        [](const QJsonObject &m) { return m.value("topic") == kTopic && m.value("event") == "phx_close"; }, 4000);
    QVERIFY(closed);
    const QList<QJsonObject> system = client->received(kTopic, "system");
    // The join's own system message said ok, so the last one is examined: expiry is announced with
    // status error.
    QCOMPARE(system.last().value("payload").toObject().value("status").toString(), "error");

    m_feed->publish(insertOf("alice", 1));
    QVERIFY(client->waitForChange(markerTopic, 1));
    QVERIFY(client->received(kTopic, "postgres_changes").isEmpty());
}

void RealtimeServiceTest::renewedTokenKeepsChannelOpenPastOldExpiry_data()
{
    QTest::addColumn<bool>("renewed");
    QTest::newRow("renewed before expiry: data flows") << true;
    QTest::newRow("not renewed: channel closes, no data") << false;
}

// Both rows take the same path except for the renewal; the row without it shows that the token's
// expiry is what stops the data.
void RealtimeServiceTest::renewedTokenKeepsChannelOpenPastOldExpiry()
{
    QFETCH(bool, renewed);
    auto client = connectedClient();
    QVERIFY(client);
    joinTransactions(*client, tokenFor("alice", now() + 60));
    const QString markerTopic = QStringLiteral("realtime:marker");
    joinTransactions(*client, tokenFor("alice", now() + 3600), markerTopic);
    if (renewed) {
        // The first phx_reply on kTopic is the answer to its join; it carries the join_ref that
        // the renewal then sends along.
        const QString joinRef = client->received(kTopic, "phx_reply").first().value("join_ref").toString();
        const QString ref = client->send(kTopic, "access_token",
                                         QJsonObject{{"access_token", tokenFor("alice", now() + 3600)}}, joinRef);
        QCOMPARE(client->replyTo(ref).value("status").toString(), "ok");
    }

    m_clockAheadSeconds = 120; // past the first token's expiry
    // No join follows the jump, so the publish is the first thing the test asks of the service at
    // the new time, and an expired channel must get nothing from it.
    m_feed->publish(insertOf("alice", 1));
    QVERIFY(client->waitForChange(markerTopic, 1));
    if (!renewed) {
        // The close may arrive after the marker's change, so it is waited for before the messages
        // are counted.
        QVERIFY(client->waitFor(
            [](const QJsonObject &m) { return m.value("topic") == kTopic && m.value("event") == "phx_close"; }));
    }
    QCOMPARE(client->received(kTopic, "postgres_changes").size(), renewed ? 1 : 0);
    QCOMPARE(client->received(kTopic, "phx_close").size(), renewed ? 0 : 1);
}

void RealtimeServiceTest::renewalWithAnotherUsersTokenClosesChannel()
{
    auto client = connectedClient();
    QVERIFY(client);
    joinTransactions(*client, tokenFor("alice"));
    const QString joinRef = client->received(kTopic, "phx_reply").first().value("join_ref").toString();

    // The token itself is good; it is refused because it belongs to another user than the one who
    // joined.
    const QString ref = client->send(kTopic, "access_token", QJsonObject{{"access_token", tokenFor("bob")}}, joinRef);
    QCOMPARE(client->replyTo(ref).value("status").toString(), "error");
    QVERIFY(client->waitFor([](const QJsonObject &m) { return m.value("event") == "phx_close"; }));

    // Neither Alice's nor Bob's rows reach the closed channel.
    const QString markerTopic = QStringLiteral("realtime:marker");
    // Bob's token is accepted for a new channel on the same socket, so a socket is not bound to
    // one user.
    joinTransactions(*client, tokenFor("bob"), markerTopic);
    m_feed->publish(insertOf("alice", 1));
    m_feed->publish(insertOf("bob", 2));
    // Bob's change is published second, so waiting for it covers Alice's as well.
    QVERIFY(client->waitForChange(markerTopic, 2));
    QVERIFY(client->received(kTopic, "postgres_changes").isEmpty());
}

void RealtimeServiceTest::leaveClosesChannelAndStopsData()
{
    auto client = connectedClient();
    QVERIFY(client);
    joinTransactions(*client, tokenFor("alice"));
    const QString markerTopic = QStringLiteral("realtime:marker");
    // Both channels are on one socket with the same user and table; the topic tells them apart, so
    // leaving one must not touch the other.
    joinTransactions(*client, tokenFor("alice"), markerTopic);

    // The leave is sent without a join_ref and must still find its channel by topic.
    const QString ref = client->send(kTopic, "phx_leave", {});
    QCOMPARE(client->replyTo(ref).value("status").toString(), "ok");
    QVERIFY(client->waitFor(
        [](const QJsonObject &m) { return m.value("topic") == kTopic && m.value("event") == "phx_close"; }));

    m_feed->publish(insertOf("alice", 1));
    QVERIFY(client->waitForChange(markerTopic, 1));
    QVERIFY(client->received(kTopic, "postgres_changes").isEmpty());
    // Messages for the left topic are now answered as for any topic never joined.
    const QString again = client->send(kTopic, "access_token", QJsonObject{{"access_token", tokenFor("alice")}});
    QCOMPARE(client->replyTo(again).value("status").toString(), "error");
}

void RealtimeServiceTest::closedSocketsAreForgotten()
{
    {
        // The client lives in this inner block; its destructor closes the socket without a
        // phx_leave.
        auto client = connectedClient();
        QVERIFY(client);
        joinTransactions(*client, tokenFor("alice"));
        QCOMPARE(m_service->connectionCount(), 1);
    }
    QVERIFY(QTest::qWaitFor([this] { return m_service->connectionCount() == 0; }, 3000));
    m_feed->publish(insertOf("alice", 1)); // must not reach a deleted connection
}

void RealtimeServiceTest::channelsPerSocketAreCapped()
{
    auto client = connectedClient();
    QVERIFY(client);
    const QString token = tokenFor("alice");
    // Streams 0 to 99 make 100 channels, the most one socket may hold; the join after the loop is
    // number 101.
    for (int i = 0; i < 100; ++i)
        joinTransactions(*client, token, QStringLiteral("realtime:stream-%1").arg(i));
    const QJsonObject refused = client->join("realtime:one-too-many", token, QJsonArray{allChangesOf("transactions")});
    QCOMPARE(refused.value("status").toString(), "error");

    // Leaving one channel frees a place, so the topic refused above is then accepted: the cap
    // counts open channels, not joins made.
    QCOMPARE(client->replyTo(client->send("realtime:stream-0", "phx_leave", {})).value("status").toString(), "ok");
    joinTransactions(*client, token, "realtime:one-too-many");
}

void RealtimeServiceTest::oversizedMessageClosesSocket()
{
    auto client = connectedClient();
    QVERIFY(client);
    // The padding alone is 100 * 1024 = 102400 characters. The message is otherwise a good
    // heartbeat, so its size is the reason to close.
    client->send("phoenix", "heartbeat", QJsonObject{{"padding", QString(100 * 1024, QLatin1Char('x'))}});
    const auto code = client->waitForClose();
    QVERIFY(code.has_value());
    QCOMPARE(*code, int(QWebSocketProtocol::CloseCodeTooMuchData));
}

void RealtimeServiceTest::silentSocketsAreClosedAndNewOnesRefusedPastTheCap()
{
    // Replaces the service from init() with one that allows 3 sockets and 1500 ms of silence. The
    // new one is built before the assignment destroys the old one. The verifier accepts no token,
    // which is enough here because the sockets come in with the anon key and join nothing.
    m_service = std::make_unique<RealtimeService>(
        m_sockets.get(), m_feed.get(), [](const QString &) { return std::optional<AccessClaims>(); }, kAnonKey,
        RealtimeLimits{3, std::chrono::milliseconds(1500)});
    // Three sockets fit; a fourth is turned away while they are open.
    auto talking = connectedClient();
    auto silent = connectedClient();
    auto third = connectedClient();
    QVERIFY(talking && silent && third);
    // A client's handshake can finish before the service has counted its socket, so the count is
    // polled.
    QTRY_COMPARE(m_service->connectionCount(), 3);
    auto refused = connectedClient();
    // The pointer is set even though the socket is turned away, since the refusal comes after the
    // handshake.
    QVERIFY(refused);
    QCOMPARE(refused->waitForClose(), int(QWebSocketProtocol::CloseCodePolicyViolated));

    // A socket that sends its heartbeats stays; the silent ones are closed after the idle time.
    QTimer heartbeats;
    QObject::connect(&heartbeats, &QTimer::timeout, talking.get(), [&] { talking->send("phoenix", "heartbeat", {}); });
    // Every 100 ms is far below the 1500 ms limit. The timer fires during the waits below because
    // they process events.
    heartbeats.start(100);
    // A close for silence has its own code, different from that of the refused socket; 5 seconds
    // leave ample room for the 1.5 second limit.
    QCOMPARE(silent->waitForClose(5000), int(QWebSocketProtocol::CloseCodeGoingAway));
    QCOMPARE(third->waitForClose(5000), int(QWebSocketProtocol::CloseCodeGoingAway));
    QVERIFY(!talking->waitForClose(500));
    // Three sockets less the two silent ones; the service may drop those a little after the
    // clients see the close.
    QTRY_COMPARE(m_service->connectionCount(), 1);
    QVERIFY(connectedClient());
}

QTEST_MAIN(RealtimeServiceTest)
#include "tst_realtime_service.moc"
