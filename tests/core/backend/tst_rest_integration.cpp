/*
 * Exercises the REST side of the backend client end to end. The first two cases start a local
 * backend, sign up a fresh user and send queries and function calls as that user; the
 * connection-failure case needs no backend and points a client at a loopback TCP server that
 * misbehaves as its data row says. Requests are awaited one at a time and give either a value or
 * an AppError: valueOf unwraps the value and aborts on an error, while awaitFailure turns the
 * outcome round, so that nullopt means success.
 */
#include "local_backend.h"

#include "await_result.h"
#include "core/store/memory_credential_store.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Both timestamps are fixed, so rows made here differ only in name and balance.
QJsonObject account(const QString &name, double balance = 0)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("type"), QStringLiteral("bank")},
            {QStringLiteral("balance"), balance},
            {QStringLiteral("created_time"), QStringLiteral("2026-08-01T10:00:00")},
            {QStringLiteral("updated_time"), QStringLiteral("2026-08-01T10:00:00")}};
}

// Unwraps a result that has to be a success. QVERIFY returns from a void function and cannot be
// used in one that returns T, so a failure ends the whole test program through qFatal, with the
// error's text.
template<typename T>
T valueOf(std::variant<T, AppError> result)
{
    if (const auto *error = std::get_if<AppError>(&result))
        qFatal("unexpected failure: %s", qPrintable(error->message()));
    // Cannot throw: the error alternative was ruled out above. The parameter is this function's
    // own copy, so its content can be moved out.
    return std::get<T>(std::move(result));
}

// How the peer of a connection-failure case treats a connection.
enum class PeerBehaviour
{
    // The port is closed before the client connects.
    Refuse,
    // The connection is accepted, then aborted once the request arrives.
    Reset,
    // The request is read and answered with a line that is no HTTP status line.
    Garble,
    // The connection stays open without an answer until the request's own timeout ends it.
    Stall,
    // The peer is as silent as for Stall; the difference lies in the client, where the transport's
    // idle timeout is set in place of a request timeout.
    StallPastIdleLimit
};

} // namespace

// Makes the enum usable as a data column. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(PeerBehaviour)

class RestIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One sequence whose steps build on each other: insert two rows, filter, sort, update, call a
    // function, delete. The plain row's balance goes from 10 to 25.5 by the update and to 20 by
    // the function.
    void readsAndWritesRows()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        // The unfiltered read below expects exactly the two rows inserted here, so the user has to
        // start without accounts.
        signUpFresh(*client);

        // These characters have a meaning of their own in a URL's query or in the filter syntax.
        // Left unescaped, they would cut the value short or change it.
        const QString awkwardName = QStringLiteral("a+b&c=d #,()%");
        // Asking for the id after the insert makes the reply carry the new row, so no second read
        // is needed to learn it.
        const qint64 plainId = valueOf(awaitResult(client->from(QStringLiteral("accounts"))
                                                       .insert(account(QStringLiteral("现金"), 10))
                                                       .select(QStringLiteral("id"))
                                                       .single()))
                                   .value(QLatin1String("id"))
                                   .toInteger();
        const qint64 awkwardId = valueOf(awaitResult(client->from(QStringLiteral("accounts"))
                                                         .insert(account(awkwardName))
                                                         .select(QStringLiteral("id"))
                                                         .single()))
                                     .value(QLatin1String("id"))
                                     .toInteger();
        // The descending order checked below rests on the later row having the higher id.
        QVERIFY(awkwardId > plainId);

        // The filter value arrives whole, reserved characters and all.
        const auto found = valueOf(awaitResult(client->from(QStringLiteral("accounts"))
                                                   .select(QStringLiteral("id,name"))
                                                   .eq(QStringLiteral("name"), awkwardName)
                                                   .list()));
        // Compares whole rows, so a column beyond the two selected would fail here.
        QCOMPARE(found,
                 (QJsonArray{QJsonObject{{QStringLiteral("id"), awkwardId}, {QStringLiteral("name"), awkwardName}}}));

        const auto ordered = valueOf(awaitResult(client->from(QStringLiteral("accounts"))
                                                     .select(QStringLiteral("id"))
                                                     .orderDesc(QStringLiteral("id"))
                                                     .list()));
        QCOMPARE(
            ordered,
            (QJsonArray{QJsonObject{{QStringLiteral("id"), awkwardId}}, QJsonObject{{QStringLiteral("id"), plainId}}}));

        QCOMPARE(awaitFailure(client->from(QStringLiteral("accounts"))
                                  .update(QJsonObject{{QStringLiteral("balance"), 25.5}})
                                  .eq(QStringLiteral("id"), plainId)
                                  .execute()),
                 std::nullopt);
        // execute() hands back no row, so the outcome is read separately. The unchanged name shows
        // that an update touches only the columns it was sent.
        const QJsonObject updated = valueOf(
            awaitResult(client->from(QStringLiteral("accounts")).select().eq(QStringLiteral("id"), plainId).single()));
        QCOMPARE(updated.value(QLatin1String("balance")).toDouble(), 25.5);
        QCOMPARE(updated.value(QLatin1String("name")).toString(), QStringLiteral("现金"));

        const auto adjusted =
            awaitResult(client->rpc(QStringLiteral("adjust_account_balance"),
                                    {{QStringLiteral("account_id"), plainId}, {QStringLiteral("delta"), -5.5}}));
        // The function returns nothing, which arrives as a JSON null and counts as success. Its
        // effect shows only in the next read: 25.5 - 5.5 = 20.
        QCOMPARE(valueOf(adjusted), QJsonValue());
        QCOMPARE(valueOf(awaitResult(client->from(QStringLiteral("accounts"))
                                         .select(QStringLiteral("balance"))
                                         .eq(QStringLiteral("id"), plainId)
                                         .single())),
                 (QJsonObject{{QStringLiteral("balance"), 20}}));

        QCOMPARE(awaitFailure(
                     client->from(QStringLiteral("accounts")).remove().eq(QStringLiteral("id"), awkwardId).execute()),
                 std::nullopt);
        // With no matching row, maybeSingle() succeeds with nullopt, whereas single() reports an
        // error, as the next case shows.
        QCOMPARE(
            valueOf(awaitResult(
                client->from(QStringLiteral("accounts")).select().eq(QStringLiteral("id"), awkwardId).maybeSingle())),
            std::nullopt);
    }

    // Errors the backend answers with must keep its wording and be told apart from failures to
    // reach it.
    void reportsTheBackendsOwnText()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);

        // Two sources of the same error kind: single() on a filter that matches no row, and a
        // table that does not exist.
        const QList<std::variant<QJsonObject, AppError>> failures{
            awaitResult(client->from(QStringLiteral("accounts")).select().eq(QStringLiteral("id"), 404).single()),
            awaitResult(client->from(QStringLiteral("no_such_table")).select().single()),
        };
        for (const auto &failure : failures) {
            const auto *error = std::get_if<AppError>(&failure);
            // Has to come before the dereferences below; a success would leave the pointer null.
            QVERIFY(error);
            QCOMPARE(error->kind(), AppError::Kind::Backend);
            QVERIFY2(!error->message().contains(QLatin1String("HTTP status")), qPrintable(error->message()));
            QVERIFY(!error->isConnectionFailure());
        }
        // Checked apart from the list because a function call's result has another value type than
        // a row's.
        const auto unknownFunction = awaitResult(client->rpc(QStringLiteral("no_such_function"), {}));
        QVERIFY(std::holds_alternative<AppError>(unknownFunction));
        QCOMPARE(std::get<AppError>(unknownFunction).kind(), AppError::Kind::Backend);
    }

    // An empty "mentions" matches any message, so only the rows that fill it test the wording.
    void recognisesConnectionFailures_data()
    {
        QTest::addColumn<PeerBehaviour>("behaviour");
        QTest::addColumn<AppError::Kind>("kind");
        QTest::addColumn<QString>("mentions");

        QTest::newRow("closed port") << PeerBehaviour::Refuse << AppError::Kind::Connection << QString();
        QTest::newRow("reset connection")
            << PeerBehaviour::Reset << AppError::Kind::Connection << QStringLiteral("Connection reset by peer");
        QTest::newRow("reply that is not HTTP") << PeerBehaviour::Garble << AppError::Kind::Connection << QString();
        // The limit of 300 ms set in the test has to show up in the message as 0.3 seconds.
        QTest::newRow("no answer within the request's limit")
            << PeerBehaviour::Stall << AppError::Kind::Timeout << QStringLiteral("0.3 seconds");
        QTest::newRow("silent past the idle limit")
            << PeerBehaviour::StallPastIdleLimit << AppError::Kind::Timeout << QString();
    }

    void recognisesConnectionFailures()
    {
        QFETCH(PeerBehaviour, behaviour);
        QFETCH(AppError::Kind, kind);
        QFETCH(QString, mentions);

        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        // Read before the close below, since a server that is not listening reports port 0.
        const quint16 port = peer.serverPort();
        QList<QTcpSocket *> held;
        if (behaviour == PeerBehaviour::Refuse) {
            peer.close();
        } else {
            // The peer lives on the test's own thread, so its handlers run only while the wait for
            // the result turns the event loop. For the two stalling behaviours nothing more is
            // connected, and the request stays unanswered.
            connect(&peer, &QTcpServer::newConnection, &peer, [&] {
                QTcpSocket *socket = peer.nextPendingConnection();
                held.append(socket);
                if (behaviour == PeerBehaviour::Reset) {
                    // Closing with the request unread makes the kernel answer with a reset.
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
                } else if (behaviour == PeerBehaviour::Garble) {
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        // Reading the request first avoids the reset provoked in the branch above,
                        // so the client gets to see the malformed reply.
                        socket->readAll();
                        socket->write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
                        socket->disconnectFromHost();
                    });
                }
            });
        }

        MemoryCredentialStore credentials;
        BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("key"),
                             &credentials);
        QueryBuilder query = client.from(QStringLiteral("accounts")).select();
        // Only one limit is set per row. With the idle timeout the query gets no timeout of its
        // own here, so the 300 ms of silence must be what ends it. In the refusing, resetting and
        // garbling rows the request limit is just a bound: they expect a Connection error, not a
        // Timeout.
        if (behaviour == PeerBehaviour::StallPastIdleLimit)
            client.transport().setIdleTimeout(300ms);
        else
            query = query.timeout(300ms);
        const auto result = awaitResult(query.list());

        const auto *error = std::get_if<AppError>(&result);
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        // Holds for both kinds in the table, so timeouts count as connection failures too.
        QVERIFY(error->isConnectionFailure());
        QVERIFY2(error->message().contains(mentions), qPrintable(error->message()));
    }
};

QTEST_GUILESS_MAIN(RestIntegrationTest)
#include "tst_rest_integration.moc"
