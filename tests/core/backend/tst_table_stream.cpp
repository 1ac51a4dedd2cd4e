/*
 * Feeds a table stream from two fakes, an HTTP server for the read of the table and a Phoenix
 * server for change events, and checks the row lists it delivers. The stream joins its channel and
 * reads the table, holding back changes until the read is complete; after that a change that
 * alters the rows delivers the whole list again, newest first. Some cases send the reply in small
 * delayed chunks to keep the read open while changes arrive. Expected lists are given as ids in
 * delivery order.
 */
#include "core/backend/realtime/realtime_client.h"
#include "core/backend/realtime/table_stream_impl.h"
#include "core/backend/transport.h"
#include "fake_phoenix_server.h"
#include "loopback_http_server.h"
#include "row_ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Parses a literal into an object, for change events and plain rows alike. A malformed literal
// does not stop the test here: it becomes an empty object.
QJsonObject change(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A stream whose REST reads and change events come from two separate test peers.
struct StreamPeers
{
    explicit StreamPeers(LoopbackHttpServer::Handler restHandler)
        : restPeer(std::move(restHandler))
        , restTransport(QUrl(restPeer.baseAddress()), QStringLiteral("key"))
        , realtimeTransport(realtimePeer.baseUrl(), QStringLiteral("key"))
        , realtime(&realtimeTransport)
    {}

    // The order of these members matters. They are initialised from top to bottom, and each
    // transport takes the address of a peer declared above it. Destruction runs in reverse, so the
    // client goes before its transport and the transports before the peers.
    FakePhoenixServer realtimePeer;
    LoopbackHttpServer restPeer;
    Transport restTransport;
    Transport realtimeTransport;
    RealtimeClient realtime;
};

} // namespace

class TableStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The read's reply still lists row 1, which is deleted while the reply is under way. Applied
    // at once, that delete would be undone by the read, so changes have to wait and be merged on
    // top of it.
    void keepsChangesThatArriveDuringTheInitialRead()
    {
        // The read's reply trickles in for a while; the changes come right after the join.
        StreamPeers peers([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            reply.body = R"([{"id":2,"time":"2026-08-03T00:00:00"},{"id":1,"time":"2026-08-01T00:00:00"}])";
            reply.headers = {{"Content-Type", "application/json"}};
            // At 10 bytes a chunk the 77-byte body needs eight chunks, and 30 ms between them
            // keeps the read open for about 200 ms.
            reply.chunkSize = 10;
            reply.chunkDelay = 30ms;
            return reply;
        });
        // An insert that belongs between the rows read, a delete of one of them, and a change to
        // another table that must be ignored.
        peers.realtimePeer.changesAfterJoin = {
            change(R"({"type":"INSERT","table":"transactions","record":{"id":3,"time":"2026-08-02T00:00:00"}})"),
            change(R"({"type":"DELETE","table":"transactions","old_record":{"id":1}})"),
            change(R"({"type":"INSERT","table":"accounts","record":{"id":7,"time":"2026-09-01T00:00:00"}})"),
        };
        TableStreamImpl stream(RestClient(&peers.restTransport), &peers.realtime, QStringLiteral("transactions"),
                               {QStringLiteral("time")});
        QSignalSpy deliveries(&stream, &TableStream::delivered);

        QVERIFY(deliveries.wait(5000));
        // The read gives 2 and 1; the insert adds 3 and the delete takes 1 away. Row 2 of 3 August
        // then comes before row 3 of 2 August, and row 7 of the other table is absent.
        QCOMPARE(rowIds(deliveries.first().first().value<RowList>().toJsonArray()), (QList<qint64>{2, 3}));
        // %2A is the escaped "*". The order parameter comes from the column list given to the
        // stream, newest first with nulls last.
        QCOMPARE(peers.restPeer.requests().first().target,
                 QByteArray("/rest/v1/transactions?select=%2A&order=time.desc.nullslast"));
        QCOMPARE(deliveries.size(), 1); // held-back changes are merged, not delivered one by one
    }

    void mergesUpdatesAndDeletesAsSupabaseSendsThem()
    {
        StreamPeers peers([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            reply.body = R"([{"id":3,"amount":30,"time":"2026-08-03T00:00:00"},)"
                         R"({"id":2,"amount":20,"time":"2026-08-02T00:00:00"},)"
                         R"({"id":1,"amount":10,"time":"2026-08-01T00:00:00"}])";
            reply.headers = {{"Content-Type", "application/json"}};
            return reply;
        });
        TableStreamImpl stream(RestClient(&peers.restTransport), &peers.realtime, QStringLiteral("transactions"),
                               {QStringLiteral("time")});
        QSignalSpy deliveries(&stream, &TableStream::delivered);
        // Waits for the first delivery, so that the events below meet a stream that has finished
        // reading and are delivered one at a time.
        QVERIFY(deliveries.wait(5000));

        // The events exactly as Supabase's Realtime sends them for a table whose replica identity
        // is its primary key: an update carries the new row and no old one, a delete only the key.
        const char *columns =
            R"("columns":[{"name":"id","type":"int8"},{"name":"amount","type":"float8"},)"
            R"({"name":"time","type":"timestamp"}],"errors":null,"schema":"public","table":"transactions",)"
            R"("commit_timestamp":"2026-08-04T02:00:00.000Z",)";
        // Wraps the fields that differ into the fixed ones; "columns" ends in a comma so that the
        // joined text is valid JSON. The temporary byte array lives until change() has parsed it.
        const auto event = [&](const char *rest) {
            return change((QByteArray("{") + columns + rest + "}").constData());
        };
        const auto latestIds = [&] { return rowIds(deliveries.last().first().value<RowList>().toJsonArray()); };

        // Row 1 moves from 1 August to 4 August, from the last place to the first.
        peers.realtimePeer.pushChange(
            event(R"("type":"UPDATE","record":{"id":1,"amount":15,"time":"2026-08-04T00:00:00"},"old_record":{})"));
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(latestIds(), (QList<qint64>{1, 3, 2})); // moved up by its new time
        QCOMPARE(deliveries.last().first().value<RowList>().toJsonArray().first().toObject().value("amount").toDouble(),
                 15.0);

        // The time stays the same, so row 2 must keep its place at the end while its amount goes
        // from 20 to 25.
        peers.realtimePeer.pushChange(
            event(R"("type":"UPDATE","record":{"id":2,"amount":25,"time":"2026-08-02T00:00:00"},"old_record":{})"));
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(latestIds(), (QList<qint64>{1, 3, 2}));
        QCOMPARE(deliveries.last().first().value<RowList>().toJsonArray().last().toObject().value("amount").toDouble(),
                 25.0);

        peers.realtimePeer.pushChange(event(R"("type":"DELETE","old_record":{"id":3})"));
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(latestIds(), (QList<qint64>{1, 2}));
        // The same kind of event with an empty "record" in it; both forms must find the row
        // through old_record.
        peers.realtimePeer.pushChange(event(R"("type":"DELETE","record":{},"old_record":{"id":1})"));
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(latestIds(), (QList<qint64>{2}));
    }

    // A row this program wrote is merged as soon as the write answers: ignored before the stream
    // reads, held back during the read, delivered at once after it. Its change event, arriving
    // later with the same row, delivers nothing; a changed row does.
    void mergesWrittenRowsBeforeTheirEvents()
    {
        StreamPeers peers([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            reply.body = R"([{"id":1,"time":"2026-08-01T00:00:00"}])";
            reply.headers = {{"Content-Type", "application/json"}};
            // The 39-byte body goes out in ten chunks 60 ms apart, over half a second in all,
            // which leaves time to merge a row while the read is still running.
            reply.chunkSize = 4;
            reply.chunkDelay = 60ms;
            return reply;
        });
        TableStreamImpl stream(RestClient(&peers.restTransport), &peers.realtime, QStringLiteral("transactions"),
                               {QStringLiteral("time")});
        QSignalSpy deliveries(&stream, &TableStream::delivered);
        const auto row = [](const char *json) { return change(json); };

        // No event loop has run since the stream was built, so it cannot have started to read.
        QVERIFY(!stream.follows());
        // Row 5 is missing from the deliveries below: it is dropped, since a read that starts
        // later would bring a written row along anyway.
        stream.mergeWrittenRow(row(R"({"id":5,"time":"2026-08-05T00:00:00"})"));
        QTRY_VERIFY_WITH_TIMEOUT(stream.follows(), 5000); // the trickling read has begun
        stream.mergeWrittenRow(row(R"({"id":2,"time":"2026-08-02T00:00:00"})"));
        // Checked without returning to the event loop, so it shows that the merge itself delivered
        // nothing.
        QVERIFY(deliveries.isEmpty());
        QVERIFY(deliveries.wait(5000));
        // Row 2, held back during the read, is merged with row 1 from the reply in a single
        // delivery.
        QCOMPARE(rowIds(deliveries.last().first().value<RowList>().toJsonArray()), (QList<qint64>{2, 1}));

        stream.mergeWrittenRow(row(R"({"id":3,"amount":30,"time":"2026-08-03T00:00:00"})"));
        // There is no wait before this check, so the merge has to deliver before it returns.
        QCOMPARE(deliveries.size(), 2);
        QCOMPARE(rowIds(deliveries.last().first().value<RowList>().toJsonArray()), (QList<qint64>{3, 2, 1}));

        // Both events are sent before one wait. If the repeated row were delivered, there would be
        // a delivery too many, or the last one would still show 30 and not 31.
        peers.realtimePeer.pushChange(change(
            R"({"type":"INSERT","table":"transactions","record":{"id":3,"amount":30,"time":"2026-08-03T00:00:00"}})"));
        peers.realtimePeer.pushChange(change(
            R"({"type":"UPDATE","table":"transactions","record":{"id":3,"amount":31,"time":"2026-08-03T00:00:00"}})"));
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(deliveries.size(), 3); // the repeated row delivered nothing, the changed one did
        QCOMPARE(deliveries.last().first().value<RowList>().toJsonArray().first().toObject().value("amount").toDouble(),
                 31.0);
    }

    void failsWithTheBackendsTextWhenTheReadFails()
    {
        StreamPeers peers([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            reply.status = 401;
            reply.body = R"({"code":"PGRST301","message":"JWT expired"})";
            return reply;
        });
        // With no order columns the request carries no order parameter, as the target checked
        // below shows.
        TableStreamImpl stream(RestClient(&peers.restTransport), &peers.realtime, QStringLiteral("budgets"), {});
        QSignalSpy failures(&stream, &TableStream::failed);
        QSignalSpy deliveries(&stream, &TableStream::delivered);

        QVERIFY(failures.wait(5000));
        // The reason is the "message" field of the error body, without its code or the HTTP
        // status.
        QCOMPARE(failures.first().first().toString(), QStringLiteral("JWT expired"));
        QVERIFY(deliveries.isEmpty());
        QCOMPARE(peers.restPeer.requests().first().target, QByteArray("/rest/v1/budgets?select=%2A"));
        // A failed stream must also leave its channel, or the server would go on sending it
        // changes. The leave travels over the socket, so it is waited for.
        QVERIFY(
            QTest::qWaitFor([&] { return !peers.realtimePeer.messages(QStringLiteral("phx_leave")).isEmpty(); }, 3000));
    }
};

QTEST_GUILESS_MAIN(TableStreamTest)
#include "tst_table_stream.moc"
