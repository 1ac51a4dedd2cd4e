// The change streams of the whole local server: users sign up over /auth/v1, open sockets with
// their tokens, and see the rows they change over /rest/v1 arrive, and only their own.

#include "phoenix_test_client.h"
#include "server_test_fixture.h"

#include <QTest>

namespace {

// The join and the later lookups share this topic, since received() and waitForChange() compare it
// exactly.
const QString kTopic = QStringLiteral("realtime:public:transactions");

QJsonArray transactionChanges()
{
    return QJsonArray{QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "transactions"}}};
}

QJsonObject expense(double amount)
{
    return QJsonObject{{"amount", amount}, {"type", "expense"}, {"category", "餐饮"}, {"time", "2026-08-01T12:30:00"}};
}

} // namespace

// Each test builds its own ServerTestFixture and makes its own users and sockets on it; the class
// holds no state between tests.
class RealtimeLocalServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restChangesReachOwnersSocketsOnly();
    void updateAndDeleteCarryWhatSupabaseSends();
    void refreshedTokenRenewsTheChannel();
    void plainHttpRequestsStillWork();

private:
    // Opens a socket and joins kTopic for transactions with this token. The result is null when
    // either step fails, so callers check the pointer before use.
    std::unique_ptr<PhoenixTestClient> subscribed(ServerTestFixture &fixture, const QString &accessToken);
};

std::unique_ptr<PhoenixTestClient> RealtimeLocalServerTest::subscribed(ServerTestFixture &fixture,
                                                                       const QString &accessToken)
{
    auto client = std::make_unique<PhoenixTestClient>();
    // The socket itself is opened with the anon key; the user's token comes with the join.
    if (!client->open(fixture.server().port(), fixture.server().anonKey()))
        return nullptr;
    // Waiting for the ok reply here means that rows written after subscribed() returns fall after
    // the join.
    if (client->join(kTopic, accessToken, transactionChanges()).value("status") != "ok")
        return nullptr;
    return client;
}

void RealtimeLocalServerTest::restChangesReachOwnersSocketsOnly()
{
    ServerTestFixture fixture;
    const auto alice = fixture.signUp("alice@example.com");
    const auto bob = fixture.signUp("bob@example.com");
    auto aliceDesk = subscribed(fixture, alice.accessToken);
    // Two sockets share one token, as two devices of one user would, to show that a change goes to
    // each of them.
    auto aliceLaptop = subscribed(fixture, alice.accessToken);
    auto bobDesk = subscribed(fixture, bob.accessToken);
    QVERIFY(aliceDesk && aliceLaptop && bobDesk);

    const QJsonObject aliceRow = fixture.insert(alice, "transactions", expense(18.5));
    const QJsonObject bobRow = fixture.insert(bob, "transactions", expense(7));

    for (PhoenixTestClient *client : {aliceDesk.get(), aliceLaptop.get()}) {
        const auto event = client->waitForChange(kTopic, aliceRow.value("id").toInt());
        QVERIFY(event);
        const QJsonObject data = event->value("payload").toObject().value("data").toObject();
        QCOMPARE(data.value("type").toString(), "INSERT");
        QCOMPARE(data.value("table").toString(), "transactions");
        QCOMPARE(data.value("record").toObject(), aliceRow); // the stored row, user_id included
        QVERIFY(!data.value("commit_timestamp").toString().isEmpty());
    }
    // Bob's own row is his first event: Alice's would have come before it.
    const auto bobsFirst =
        bobDesk->waitFor([](const QJsonObject &m) { return m.value("event") == "postgres_changes"; });
    QVERIFY(bobsFirst);
    QCOMPARE(bobsFirst->value("payload")["data"]["record"]["id"], bobRow.value("id"));
    QVERIFY(bobDesk->waitForChange(kTopic, bobRow.value("id").toInt()));
    // Alice's insert was made first, so a stray event of hers would make this 2.
    QCOMPARE(bobDesk->received(kTopic, "postgres_changes").size(), 1);
}

void RealtimeLocalServerTest::updateAndDeleteCarryWhatSupabaseSends()
{
    ServerTestFixture fixture;
    const auto alice = fixture.signUp("alice@example.com");
    auto client = subscribed(fixture, alice.accessToken);
    QVERIFY(client);
    const QJsonObject row = fixture.insert(alice, "transactions", expense(10));
    const int id = row.value("id").toInt();
    // The eq filter limits both requests below to the inserted row: id 1 gives id=eq.1.
    const QString filter = QStringLiteral("/rest/v1/transactions?id=eq.%1").arg(id);

    // Integer division accepts any 2xx status: 200 and 204 both give 2.
    QCOMPARE(fixture.send("PATCH", filter, json(QJsonObject{{"amount", 12}}), alice.accessToken).status / 100, 2);
    QCOMPARE(fixture.send("DELETE", filter, {}, alice.accessToken).status / 100, 2);

    // Insert, update and delete give three events, and their order of arrival makes index 1 the
    // update and index 2 the delete below.
    QVERIFY(QTest::qWaitFor([&] { return client->received(kTopic, "postgres_changes").size() == 3; }, 3000));
    const QList<QJsonObject> events = client->received(kTopic, "postgres_changes");
    const QJsonObject update = events.at(1).value("payload")["data"].toObject();
    QCOMPARE(update.value("type").toString(), "UPDATE");
    QCOMPARE(update.value("record")["amount"].toDouble(), 12.0);
    QCOMPARE(update.value("old_record").toObject(), QJsonObject()); // no old row under the default replica identity
    const QJsonObject removal = events.at(2).value("payload")["data"].toObject();
    QCOMPARE(removal.value("type").toString(), "DELETE");
    QCOMPARE(removal.value("old_record").toObject(), QJsonObject({{"id", id}})); // the key alone
}

void RealtimeLocalServerTest::refreshedTokenRenewsTheChannel()
{
    ServerTestFixture fixture;
    const auto alice = fixture.signUp("alice@example.com");
    auto client = subscribed(fixture, alice.accessToken);
    QVERIFY(client);
    const HttpResult refreshed = fixture.send("POST", "/auth/v1/token?grant_type=refresh_token",
                                              json(QJsonObject{{"refresh_token", alice.refreshToken}}));
    // Refreshing over HTTP is one step; the open channel is then told of the new token by the
    // access_token message.
    QCOMPARE(refreshed.status, 200);
    const auto renewed = fixture.sessionFrom(refreshed);

    // The join was this client's first message, so its ref and join_ref were both "1"; reading the
    // join_ref back from the reply avoids relying on that number.
    const QString joinRef = client->received(kTopic, "phx_reply").first().value("join_ref").toString();
    const QString ref =
        client->send(kTopic, "access_token", QJsonObject{{"access_token", renewed.accessToken}}, joinRef);
    QCOMPARE(client->replyTo(ref).value("status").toString(), "ok");
    // A token that is no token at all ends the channel.
    const QString bad = client->send(kTopic, "access_token", QJsonObject{{"access_token", "x.y.z"}}, joinRef);
    // The error reply answers the message's ref, and the phx_close is a message of its own, so
    // both are waited for.
    QCOMPARE(client->replyTo(bad).value("status").toString(), "error");
    QVERIFY(client->waitFor([](const QJsonObject &m) { return m.value("event") == "phx_close"; }));
}

void RealtimeLocalServerTest::plainHttpRequestsStillWork()
{
    // The upgrade path must not swallow ordinary requests, even to the socket's own path.
    ServerTestFixture fixture;
    // No token is passed here, and the request must still be answered with 200.
    QCOMPARE(fixture.send("GET", "/rest/v1/transactions").status, 200);
    // Without an upgrade the socket's path is no HTTP resource, hence 404.
    QCOMPARE(fixture.send("GET", "/realtime/v1/websocket").status, 404);
    // An upgrade to any other path is turned away before the handshake.
    PhoenixTestClient elsewhere;
    // open() returns false only if the handshake did not complete, so a socket accepted and closed
    // straight after would fail this check.
    QVERIFY(!elsewhere.open(fixture.server().port(), fixture.server().anonKey(), QStringLiteral("/rest/v1/accounts")));
}

QTEST_MAIN(RealtimeLocalServerTest)
#include "tst_realtime_local_server.moc"
