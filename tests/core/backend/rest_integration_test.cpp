/*
 * Exercises table reads, writes and function calls through BackendClient against a real local
 * server, and then the ways a connection can fail against a scripted TCP peer. Queries are built
 * from client->from() and run by awaitResult() or awaitFailure(), which turn the asynchronous call
 * into a plain value. A result is either the value or an AppError, and the tests check its kind
 * and text. The failure cases need no backend, so they build a BackendClient directly on the
 * peer's port.
 */
#include "local_backend.h"

#include "await_result.h"
#include "core/store/memory_credential_store.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Gives the columns the tests fill in themselves. The owner is left out, and the balance is 0
// unless the caller names one.
QJsonObject account(const QString &name, double balance = 0)
{
    return {{u"name"_s, name},
            {u"type"_s, u"bank"_s},
            {u"balance"_s, balance},
            {u"created_time"_s, u"2026-08-01T10:00:00"_s},
            {u"updated_time"_s, u"2026-08-01T10:00:00"_s}};
}

// Unwraps a result that is expected to succeed. QVERIFY cannot be used here because it returns
// without a value on failure, so an AppError ends the whole test program through qFatal() with its
// message.
template<typename T>
T valueOf(std::variant<T, AppError> result)
{
    if (const auto *error = std::get_if<AppError>(&result))
        qFatal("unexpected failure: %s", qPrintable(error->message()));
    return std::get<T>(std::move(result));
}

// How the peer of a connection-failure case treats a connection.
enum class PeerBehaviour { Refuse, Reset, Garble, Stall, StallPastIdleLimit };

} // namespace

// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a
// template of Qt's.
Q_DECLARE_METATYPE(PeerBehaviour)

class RestIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesRows()
    {
        // Declaration order matters: the client holds a pointer to the credential store, and
        // locals are destroyed in reverse, so the client goes before the store and the backend.
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);

        // Contains characters that have a meaning in URLs or in filter syntax, to check the round
        // trip through a real server.
        const QString awkwardName = u"a+b&c=d #,()%"_s;
        const qint64 plainId = valueOf(awaitResult(
            client->from(u"accounts"_s).insert(account(u"现金"_s, 10)).select(u"id"_s).single()))
                                   .value("id"_L1).toInteger();
        const qint64 awkwardId = valueOf(awaitResult(
            client->from(u"accounts"_s).insert(account(awkwardName)).select(u"id"_s).single()))
                                     .value("id"_L1).toInteger();
        // The descending order checked below relies on later rows getting larger ids.
        QVERIFY(awkwardId > plainId);

        // The filter value arrives whole, reserved characters and all.
        const auto found = valueOf(awaitResult(
            client->from(u"accounts"_s).select(u"id,name"_s).eq(u"name"_s, awkwardName).list()));
        QCOMPARE(found, (QJsonArray{QJsonObject{{u"id"_s, awkwardId}, {u"name"_s, awkwardName}}}));

        const auto ordered = valueOf(awaitResult(client->from(u"accounts"_s).select(u"id"_s).orderDesc(u"id"_s).list()));
        QCOMPARE(ordered, (QJsonArray{QJsonObject{{u"id"_s, awkwardId}}, QJsonObject{{u"id"_s, plainId}}}));

        // The update names just the balance; the name read back afterwards shows that the other
        // columns are left as they were.
        QCOMPARE(awaitFailure(client->from(u"accounts"_s).update(QJsonObject{{u"balance"_s, 25.5}}).eq(u"id"_s, plainId).execute()),
                 std::nullopt);
        const QJsonObject updated = valueOf(awaitResult(client->from(u"accounts"_s).select().eq(u"id"_s, plainId).single()));
        QCOMPARE(updated.value("balance"_L1).toDouble(), 25.5);
        QCOMPARE(updated.value("name"_L1).toString(), u"现金"_s);

        const auto adjusted = awaitResult(client->rpc(u"adjust_account_balance"_s,
                                                      {{u"account_id"_s, plainId}, {u"delta"_s, -5.5}}));
        // The function returns nothing, which arrives as a JSON null and not as a failure.
        QCOMPARE(valueOf(adjusted), QJsonValue());
        // 25.5 from the update plus the delta of -5.5 gives 20.
        QCOMPARE(valueOf(awaitResult(client->from(u"accounts"_s).select(u"balance"_s).eq(u"id"_s, plainId).single())),
                 (QJsonObject{{u"balance"_s, 20}}));

        QCOMPARE(awaitFailure(client->from(u"accounts"_s).remove().eq(u"id"_s, awkwardId).execute()), std::nullopt);
        // maybeSingle() reports a missing row as an empty optional, whereas single() treats it as
        // a failure, as the next test shows.
        QCOMPARE(valueOf(awaitResult(client->from(u"accounts"_s).select().eq(u"id"_s, awkwardId).maybeSingle())),
                 std::nullopt);
    }

    void reportsTheBackendsOwnText()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);

        // Two different refusals, a filter that matches no row and a table that does not exist,
        // are expected to look alike to the caller.
        const QList<std::variant<QJsonObject, AppError>> failures{
            awaitResult(client->from(u"accounts"_s).select().eq(u"id"_s, 404).single()),
            awaitResult(client->from(u"no_such_table"_s).select().single()),
        };
        for (const auto &failure : failures) {
            const auto *error = std::get_if<AppError>(&failure);
            QVERIFY(error);
            QCOMPARE(error->kind(), AppError::Kind::Backend);
            // "HTTP status" would mean the client had fallen back on its own wording instead of
            // passing on the server's explanation.
            QVERIFY2(!error->message().contains("HTTP status"_L1), qPrintable(error->message()));
            QVERIFY(!error->isConnectionFailure());
        }
        const auto unknownFunction = awaitResult(client->rpc(u"no_such_function"_s, {}));
        QVERIFY(std::holds_alternative<AppError>(unknownFunction));
        QCOMPARE(std::get<AppError>(unknownFunction).kind(), AppError::Kind::Backend);
    }

    void recognisesConnectionFailures_data()
    {
        QTest::addColumn<PeerBehaviour>("behaviour");
        QTest::addColumn<AppError::Kind>("kind");
        QTest::addColumn<QString>("mentions");

        // An empty text in the last column asks for nothing, since every string contains the empty
        // string.
        QTest::newRow("closed port") << PeerBehaviour::Refuse << AppError::Kind::Connection << QString();
        QTest::newRow("reset connection") << PeerBehaviour::Reset << AppError::Kind::Connection
                                          << u"Connection reset by peer"_s;
        QTest::newRow("reply that is not HTTP") << PeerBehaviour::Garble << AppError::Kind::Connection << QString();
        QTest::newRow("no answer within the request's limit") << PeerBehaviour::Stall << AppError::Kind::Timeout
                                                              << u"0.3 seconds"_s;
        QTest::newRow("silent past the idle limit") << PeerBehaviour::StallPastIdleLimit << AppError::Kind::Timeout
                                                    << QString();
    }

    void recognisesConnectionFailures()
    {
        QFETCH(PeerBehaviour, behaviour);
        QFETCH(AppError::Kind, kind);
        QFETCH(QString, mentions);

        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        // Read before the server may be closed, because a server that is not listening reports
        // port 0.
        const quint16 port = peer.serverPort();
        QList<QTcpSocket *> held;
        if (behaviour == PeerBehaviour::Refuse) {
            peer.close();
        } else {
            // The slot runs from this thread's event loop, so the peer acts while the test waits
            // for the result further down. Both stalling cases match no branch: the connection is
            // accepted and nothing is ever written.
            connect(&peer, &QTcpServer::newConnection, &peer, [&] {
                QTcpSocket *socket = peer.nextPendingConnection();
                held.append(socket);
                if (behaviour == PeerBehaviour::Reset) {
                    // Closing with the request unread makes the kernel answer with a reset.
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
                } else if (behaviour == PeerBehaviour::Garble) {
                    // Reading the request first lets the connection close normally. With unread
                    // data the kernel would send a reset, and this case would become the one
                    // above.
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        socket->readAll();
                        socket->write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
                        socket->disconnectFromHost();
                    });
                }
            });
        }

        MemoryCredentialStore credentials;
        BackendClient client(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), u"key"_s, &credentials);
        QueryBuilder query = client.from(u"accounts"_s).select();
        // Two separate limits are tested. The idle limit belongs to the transport, so that query
        // gets no limit of its own; in the other cases timeout() sets one on the request. Its 300
        // ms appear in the message as "0.3 seconds".
        if (behaviour == PeerBehaviour::StallPastIdleLimit)
            client.transport().setIdleTimeout(300ms);
        else
            query = query.timeout(300ms);
        const auto result = awaitResult(query.list());

        const auto *error = std::get_if<AppError>(&result);
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        // Timeouts count as connection failures too, although their kind differs.
        QVERIFY(error->isConnectionFailure());
        QVERIFY2(error->message().contains(mentions), qPrintable(error->message()));
    }
};

QTEST_GUILESS_MAIN(RestIntegrationTest)
#include "rest_integration_test.moc"
