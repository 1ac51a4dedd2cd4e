/*
 * Drives the realtime client over loopback against a fake Phoenix server, then checks two sides:
 * the requests and messages the server recorded, and the signals and state the channel shows. Each
 * case builds the server first, then a transport on its address, a client on that transport and a
 * channel from the client, so destruction runs the other way and nothing outlives what it points
 * to. Switches on the server, such as a refusal or mute heartbeats, are set before the channel
 * subscribes, because subscribing is what starts the exchange.
 */
#include "core/backend/realtime/realtime_channel.h"
#include "core/backend/realtime/realtime_client.h"
#include "core/backend/transport.h"
#include "fake_phoenix_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

// Passed to the channels as it stands, and expected back unchanged under "config" in the join
// payload.
const QJsonObject changesConfig{{QStringLiteral("postgres_changes"),
                                 QJsonArray{QJsonObject{{QStringLiteral("event"), QStringLiteral("*")},
                                                        {QStringLiteral("table"), QStringLiteral("accounts")}}}}};

} // namespace

class RealtimeClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The access token is set before the channel subscribes, so the join itself must carry it.
    void joinsAsPhoenixExpects()
    {
        FakePhoenixServer server;
        Transport transport(server.baseUrl(), QStringLiteral("publishable"));
        transport.setAccessToken(QStringLiteral("user-token"));
        RealtimeClient realtime(&transport);
        auto channel = realtime.channel(QStringLiteral("public:accounts:1"), changesConfig);
        // A spy records only what is emitted after its creation, so it has to exist before
        // subscribe().
        QSignalSpy joined(channel.get(), &RealtimeChannel::joined);
        channel->subscribe();
        QVERIFY(joined.wait(3000));

        QCOMPARE(server.requestUrls.size(), 1);
        QCOMPARE(server.requestUrls.first().path(), QStringLiteral("/realtime/v1/websocket"));
        const QUrlQuery query(server.requestUrls.first());
        QCOMPARE(query.queryItemValue(QStringLiteral("apikey")), QStringLiteral("publishable"));
        QCOMPARE(query.queryItemValue(QStringLiteral("vsn")), QStringLiteral("1.0.0"));

        // value(0) yields an empty object if no join was recorded, so the comparisons below fail
        // instead of reading past the end of the list.
        const QJsonObject join = server.messages(QStringLiteral("phx_join")).value(0);
        QCOMPARE(join.value(QLatin1String("topic")).toString(), QStringLiteral("realtime:public:accounts:1"));
        // A join opens the channel, so its own ref doubles as the join_ref. Two absent values
        // would compare equal too, which is why the next line also asks for a non-empty ref.
        QCOMPARE(join.value(QLatin1String("ref")), join.value(QLatin1String("join_ref")));
        QVERIFY(!join.value(QLatin1String("ref")).toString().isEmpty());
        // The whole payload is compared, so an additional key would fail the case as well as a
        // missing one.
        QCOMPARE(join.value(QLatin1String("payload")).toObject(),
                 (QJsonObject{{QStringLiteral("config"), changesConfig},
                              {QStringLiteral("access_token"), QStringLiteral("user-token")}}));
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    }

    // One column is filled per row and the other left empty, so refusal + systemError is the
    // expected reason in both: "invalid access token" from the first row, "table not in
    // publication" from the second.
    void refusalFailsWithTheServersReason_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("systemError");

        QTest::newRow("join refused") << QStringLiteral("invalid access token") << QString();
        QTest::newRow("changes not set up after the join") << QString() << QStringLiteral("table not in publication");
    }

    // A refused join and an error that follows an accepted join must both end in failed() and the
    // Failed state.
    void refusalFailsWithTheServersReason()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, systemError);

        FakePhoenixServer server;
        server.refusal = refusal;
        server.systemErrorAfterJoin = systemError;
        Transport transport(server.baseUrl(), QStringLiteral("publishable"));
        RealtimeClient realtime(&transport);
        auto channel = realtime.channel(QStringLiteral("public:accounts:1"), changesConfig);
        QSignalSpy failed(channel.get(), &RealtimeChannel::failed);
        channel->subscribe();
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.first().first().toString(), refusal + systemError);
        QCOMPARE(channel->state(), RealtimeChannel::State::Failed);
    }

    void passesRenewedTokensAndLeavesOnDeletion()
    {
        FakePhoenixServer server;
        Transport transport(server.baseUrl(), QStringLiteral("publishable"));
        RealtimeClient realtime(&transport);
        auto joinedChannel = realtime.channel(QStringLiteral("a"), changesConfig);
        QSignalSpy joined(joinedChannel.get(), &RealtimeChannel::joined);
        joinedChannel->subscribe();
        QVERIFY(joined.wait(3000));
        // Serves as the counter-check: a channel that has not joined must get no token message,
        // hence the count of exactly one below.
        auto idleChannel = realtime.channel(QStringLiteral("b"), changesConfig); // never subscribed

        // The renewal comes before the reset, while the channel is still joined and has a topic to
        // send the token on.
        realtime.setAccessToken(QStringLiteral("renewed"));
        joinedChannel.reset();
        // Messages on one connection arrive in order, so once the leave is recorded, a token
        // message sent before it has been recorded too.
        QVERIFY(QTest::qWaitFor([&] { return !server.messages(QStringLiteral("phx_leave")).isEmpty(); }, 3000));

        const QList<QJsonObject> tokens = server.messages(QStringLiteral("access_token"));
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().value(QLatin1String("topic")).toString(), QStringLiteral("realtime:a"));
        QCOMPARE(tokens.first().value(QLatin1String("payload")).toObject(),
                 (QJsonObject{{QStringLiteral("access_token"), QStringLiteral("renewed")}}));
        QCOMPARE(server.messages(QStringLiteral("phx_leave")).first().value(QLatin1String("topic")).toString(),
                 QStringLiteral("realtime:a"));
    }

    void unansweredHeartbeatReconnectsAndRejoins()
    {
        FakePhoenixServer server;
        server.answerHeartbeats = false;
        Transport transport(server.baseUrl(), QStringLiteral("publishable"));
        RealtimeClient realtime(&transport);
        // At 100 ms the first heartbeat goes out after about 0.1 s and is found unanswered at
        // about 0.2 s. With the pause of a second the second join is due at roughly 1.2 s, well
        // within the 5 s allowed.
        realtime.setHeartbeatInterval(100ms);
        auto channel = realtime.channel(QStringLiteral("a"), changesConfig);
        QSignalSpy joined(channel.get(), &RealtimeChannel::joined);
        QSignalSpy interrupted(channel.get(), &RealtimeChannel::interrupted);
        channel->subscribe();

        // The first heartbeat is found unanswered at the next tick; after a pause of a second
        // the client connects again and rejoins (and goes on doing so, as the peer stays mute).
        QVERIFY(QTest::qWaitFor([&] { return joined.size() >= 2; }, 5000));
        // Lower bounds, because the cycle keeps repeating and the exact counts depend on timing.
        QVERIFY(interrupted.size() >= 1);
        QVERIFY(server.requestUrls.size() >= 2);
        QVERIFY(server.messages(QStringLiteral("phx_join")).size() >= 2);
        QVERIFY(!server.messages(QStringLiteral("heartbeat")).isEmpty());
        // Heartbeats belong to the connection and not to a channel, so they go to Phoenix's own
        // topic.
        QCOMPARE(server.messages(QStringLiteral("heartbeat")).first().value(QLatin1String("topic")).toString(),
                 QStringLiteral("phoenix"));
    }
};

// Runs the slots under a QCoreApplication, which gives sockets and timers an event loop without
// needing a display. The .moc include below is required because the Q_OBJECT class is defined in
// this .cpp.
QTEST_GUILESS_MAIN(RealtimeClientTest)
#include "tst_realtime_client.moc"
