/*
 * Runs the realtime client against FakePhoenixServer, which records the request URLs and messages
 * it receives and can be told to refuse joins or stay mute. Each test builds the server, a
 * Transport on its base URL and a RealtimeClient, then takes a channel from the client and calls
 * subscribe() to connect and join. Signal spies show the outcome on the channel's side, and the
 * server's records show what went over the socket.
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

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Compared again inside the join payload below, so the client has to pass a channel's
// configuration on unchanged.
const QJsonObject changesConfig{{u"postgres_changes"_s,
                                 QJsonArray{QJsonObject{{u"event"_s, u"*"_s}, {u"table"_s, u"accounts"_s}}}}};

} // namespace

class RealtimeClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinsAsPhoenixExpects()
    {
        FakePhoenixServer server;
        Transport transport(server.baseUrl(), u"publishable"_s);
        // Set before subscribe(), so the join message itself already carries the token.
        transport.setAccessToken(u"user-token"_s);
        RealtimeClient realtime(&transport);
        auto channel = realtime.channel(u"public:accounts:1"_s, changesConfig);
        // The spy is created before subscribe() so that it cannot miss the signal.
        QSignalSpy joined(channel.get(), &RealtimeChannel::joined);
        channel->subscribe();
        QVERIFY(joined.wait(3000));

        QCOMPARE(server.requestUrls.size(), 1);
        QCOMPARE(server.requestUrls.first().path(), u"/realtime/v1/websocket"_s);
        const QUrlQuery query(server.requestUrls.first());
        QCOMPARE(query.queryItemValue(u"apikey"_s), u"publishable"_s);
        QCOMPARE(query.queryItemValue(u"vsn"_s), u"1.0.0"_s);

        const QJsonObject join = server.messages(u"phx_join"_s).value(0);
        QCOMPARE(join.value("topic"_L1).toString(), u"realtime:public:accounts:1"_s);
        // A join opens the channel's conversation, so its own reference doubles as the join
        // reference. The check after this one rules out that both are merely missing.
        QCOMPARE(join.value("ref"_L1), join.value("join_ref"_L1));
        QVERIFY(!join.value("ref"_L1).toString().isEmpty());
        QCOMPARE(join.value("payload"_L1).toObject(),
                 (QJsonObject{{u"config"_s, changesConfig}, {u"access_token"_s, u"user-token"_s}}));
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    }

    void refusalFailsWithTheServersReason_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("systemError");

        // Each row fills one column and leaves the other empty: the refusal answers the join
        // itself, the system error follows a join that was accepted.
        QTest::newRow("join refused") << u"invalid access token"_s << QString();
        QTest::newRow("changes not set up after the join") << QString() << u"table not in publication"_s;
    }

    void refusalFailsWithTheServersReason()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, systemError);

        FakePhoenixServer server;
        server.refusal = refusal;
        server.systemErrorAfterJoin = systemError;
        Transport transport(server.baseUrl(), u"publishable"_s);
        RealtimeClient realtime(&transport);
        auto channel = realtime.channel(u"public:accounts:1"_s, changesConfig);
        QSignalSpy failed(channel.get(), &RealtimeChannel::failed);
        channel->subscribe();
        QVERIFY(failed.wait(3000));
        // One of the two texts is empty in each row, so joining them gives the expected reason
        // without a branch.
        QCOMPARE(failed.first().first().toString(), refusal + systemError);
        QCOMPARE(channel->state(), RealtimeChannel::State::Failed);
    }

    void passesRenewedTokensAndLeavesOnDeletion()
    {
        FakePhoenixServer server;
        Transport transport(server.baseUrl(), u"publishable"_s);
        RealtimeClient realtime(&transport);
        auto joinedChannel = realtime.channel(u"a"_s, changesConfig);
        QSignalSpy joined(joinedChannel.get(), &RealtimeChannel::joined);
        joinedChannel->subscribe();
        QVERIFY(joined.wait(3000));
        // Without this second channel, the count of one token message below would not show that
        // unjoined channels are skipped.
        auto idleChannel = realtime.channel(u"b"_s, changesConfig); // never subscribed

        realtime.setAccessToken(u"renewed"_s);
        // Destroying the channel is what makes the client leave its topic; no explicit call is
        // needed.
        joinedChannel.reset();
        // The token was passed on before the channel was dropped, so once the leave message has
        // arrived the list of token messages can be counted.
        QVERIFY(QTest::qWaitFor([&] { return !server.messages(u"phx_leave"_s).isEmpty(); }, 3000));

        const QList<QJsonObject> tokens = server.messages(u"access_token"_s);
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().value("topic"_L1).toString(), u"realtime:a"_s);
        QCOMPARE(tokens.first().value("payload"_L1).toObject(), (QJsonObject{{u"access_token"_s, u"renewed"_s}}));
        QCOMPARE(server.messages(u"phx_leave"_s).first().value("topic"_L1).toString(), u"realtime:a"_s);
    }

    void unansweredHeartbeatReconnectsAndRejoins()
    {
        FakePhoenixServer server;
        server.answerHeartbeats = false;
        Transport transport(server.baseUrl(), u"publishable"_s);
        RealtimeClient realtime(&transport);
        // With 100 ms between beats, the missing answer is noticed after about 200 ms. Adding the
        // pause of one second, the second join comes well inside the 5 seconds allowed below.
        realtime.setHeartbeatInterval(100ms);
        auto channel = realtime.channel(u"a"_s, changesConfig);
        QSignalSpy joined(channel.get(), &RealtimeChannel::joined);
        QSignalSpy interrupted(channel.get(), &RealtimeChannel::interrupted);
        channel->subscribe();

        // The first heartbeat is found unanswered at the next tick; after a pause of a second
        // the client connects again and rejoins (and goes on doing so, as the peer stays mute).
        QVERIFY(QTest::qWaitFor([&] { return joined.size() >= 2; }, 5000));
        // Lower bounds rather than exact counts, because the cycle of connecting and dropping
        // keeps running while the test looks.
        QVERIFY(interrupted.size() >= 1);
        QVERIFY(server.requestUrls.size() >= 2);
        QVERIFY(server.messages(u"phx_join"_s).size() >= 2);
        QVERIFY(!server.messages(u"heartbeat"_s).isEmpty());
        QCOMPARE(server.messages(u"heartbeat"_s).first().value("topic"_L1).toString(), u"phoenix"_s);
    }
};

QTEST_GUILESS_MAIN(RealtimeClientTest)
#include "realtime_client_test.moc"
