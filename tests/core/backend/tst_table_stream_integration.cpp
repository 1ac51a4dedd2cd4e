/*
 * Runs table streams against a local backend, with one client watching a table while another,
 * signed in as the same user, writes to it. The writes reach the watcher only as change events or
 * through a new read, and the cases step through its deliveries with nextDelivery and compare the
 * row ids, newest first. They cover ordinary changes, expiring access tokens and a restart of the
 * backend. The last case needs no backend and checks the failure on a closed port.
 */
#include "local_backend.h"
#include "row_ids.h"

#include "await_result.h"
#include "core/store/memory_credential_store.h"

#include <QTcpServer>
#include <QTest>

namespace {

// Carries no id, because the backend assigns it. Only the time, which decides the order, and the
// amount vary.
QJsonObject transaction(const QString &time, double amount)
{
    return {{QStringLiteral("amount"), amount},
            {QStringLiteral("type"), QStringLiteral("expense")},
            {QStringLiteral("category"), QStringLiteral("餐饮")},
            {QStringLiteral("time"), time}};
}

// Blocks until the write is answered and returns the new row's id. A failure aborts the program,
// since a helper that returns a value cannot use QVERIFY.
qint64 insertRow(BackendClient &client, const QJsonObject &row)
{
    const auto result =
        awaitResult(client.from(QStringLiteral("transactions")).insert(row).select(QStringLiteral("id")).single());
    if (const auto *error = std::get_if<AppError>(&result))
        qFatal("insert failed: %s", qPrintable(error->message()));
    return std::get<QJsonObject>(result).value(QLatin1String("id")).toInteger();
}

// For requests whose only outcome is success or failure. The task is moved in and awaited here, so
// the write is complete when this returns.
void run(QCoro::Task<> task)
{
    if (const auto error = awaitFailure(std::move(task)))
        qFatal("request failed: %s", qPrintable(error->message()));
}

// The ids of the next delivery after the `seen` ones already taken; empty if none comes.
QList<qint64> nextDelivery(QSignalSpy &deliveries, qsizetype &seen)
{
    // Compares with the running count instead of waiting for a new signal, so a delivery that came
    // before this call is returned at once and none is skipped.
    if (!QTest::qWaitFor([&] { return deliveries.size() > seen; }, 5000))
        return {};
    // Advances past the delivery just taken, which the caller can then still reach at index seen -
    // 1.
    return rowIds(deliveries.at(seen++).at(0).value<RowList>().toJsonArray());
}

// Two clients signed in as the same user, as on two devices.
struct TwoDevices
{
    explicit TwoDevices(LocalBackend &backend)
        : watcher(backend.client(&watcherCredentials))
        , writer(backend.client(&writerCredentials))
    {
        // The watcher creates the user and the writer signs in to it, so the password below must
        // be the one signUpFresh registers.
        const QString email = signUpFresh(*watcher);
        if (!std::holds_alternative<AuthResponse>(
                awaitResult(writer->auth().signInWithPassword(email, QStringLiteral("secret-123")))))
            qFatal("second sign-in failed");
    }

    // Declared before the clients, which are given pointers to them: the stores are built first
    // and destroyed last.
    MemoryCredentialStore watcherCredentials;
    MemoryCredentialStore writerCredentials;
    std::unique_ptr<BackendClient> watcher;
    std::unique_ptr<BackendClient> writer;
};

} // namespace

class TableStreamIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsAnotherClientsChangesInOrder()
    {
        LocalBackend backend;
        TwoDevices devices(backend);
        // Both rows are written before the stream exists, so they arrive with its first read. The
        // gap between 1 and 3 August leaves room for a row in the middle.
        const qint64 first = insertRow(*devices.watcher, transaction(QStringLiteral("2026-08-01T09:00:00"), 10));
        const qint64 third = insertRow(*devices.watcher, transaction(QStringLiteral("2026-08-03T09:00:00"), 30));

        auto stream = devices.watcher->streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
        QSignalSpy deliveries(stream.get(), &TableStream::delivered);
        QSignalSpy failures(stream.get(), &TableStream::failed);
        qsizetype seen = 0;
        QCOMPARE(nextDelivery(deliveries, seen), (QList{third, first}));

        // The newest row by id lands in the middle, which shows that the order follows the time
        // column. Each write is matched with its delivery before the next one is made.
        const qint64 second = insertRow(*devices.writer, transaction(QStringLiteral("2026-08-02T09:00:00"), 20));
        QCOMPARE(nextDelivery(deliveries, seen), (QList{third, second, first}));

        // The new time, 5 August, moves the row from the last place to the first.
        run(devices.writer->from(QStringLiteral("transactions"))
                .update(QJsonObject{{QStringLiteral("time"), QStringLiteral("2026-08-05T09:00:00")},
                                    {QStringLiteral("amount"), 11}})
                .eq(QStringLiteral("id"), first)
                .execute());
        QCOMPARE(nextDelivery(deliveries, seen), (QList{first, third, second}));
        const QJsonObject moved = deliveries.at(seen - 1).at(0).value<RowList>().toJsonArray().at(0).toObject();
        QCOMPARE(moved.value(QLatin1String("amount")).toDouble(), 11.0);

        run(devices.writer->from(QStringLiteral("transactions")).remove().eq(QStringLiteral("id"), third).execute());
        QCOMPARE(nextDelivery(deliveries, seen), (QList{first, second}));
        QVERIFY(failures.isEmpty());
    }

    void keepsFollowingAcrossTokenRenewals()
    {
        LocalServerOptions options;
        // By the rule for short lifetimes a 2 s token is renewed halfway, after about 1 s. The
        // wait of 3.5 s below therefore outlasts the first token and calls for more than one
        // renewal.
        options.accessTokenLifetimeSeconds = 2;
        LocalBackend backend(options);
        TwoDevices devices(backend);

        auto stream = devices.watcher->streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
        QSignalSpy deliveries(stream.get(), &TableStream::delivered);
        QSignalSpy failures(stream.get(), &TableStream::failed);
        qsizetype seen = 0;
        // The table is still empty, and the first read delivers that as an empty list.
        QCOMPARE(nextDelivery(deliveries, seen), QList<qint64>{});

        // Past the first token's expiry; the channel must have been handed the renewed ones.
        QTest::qWait(3500);
        const qint64 row = insertRow(*devices.writer, transaction(QStringLiteral("2026-08-02T09:00:00"), 20));
        QCOMPARE(nextDelivery(deliveries, seen), QList{row});
        // The condition inside the message keeps first() from being called on an empty list.
        QVERIFY2(failures.isEmpty(), failures.isEmpty() ? "" : qPrintable(failures.first().first().toString()));
    }

    void catchesUpAfterTheConnectionReturns()
    {
        LocalBackend backend;
        TwoDevices devices(backend);
        const qint64 before = insertRow(*devices.writer, transaction(QStringLiteral("2026-08-01T09:00:00"), 10));
        auto stream = devices.watcher->streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
        QSignalSpy deliveries(stream.get(), &TableStream::delivered);
        QSignalSpy failures(stream.get(), &TableStream::failed);
        qsizetype seen = 0;
        QCOMPARE(nextDelivery(deliveries, seen), QList{before});

        // Cuts the watcher's connection but keeps the data, as the same row is delivered again
        // afterwards.
        backend.restart();
        // The stream reconnects by itself and reads the table again.
        QCOMPARE(nextDelivery(deliveries, seen), QList{before});
        // Written only after the second read was delivered, so it has to arrive as a change over
        // the new connection.
        const qint64 after = insertRow(*devices.writer, transaction(QStringLiteral("2026-08-02T09:00:00"), 20));
        QCOMPARE(nextDelivery(deliveries, seen), (QList{after, before}));
        // A lost connection that comes back is not reported as a failure.
        QVERIFY(failures.isEmpty());
    }

    void failsWhenTheBackendCannotBeReached()
    {
        // Lets the system pick a free port and then gives it up, so that a connection to it is
        // refused. The number is read before the close, after which serverPort() would return 0.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();

        MemoryCredentialStore credentials;
        BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), QStringLiteral("key"),
                             &credentials);
        auto stream = client.streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
        QSignalSpy deliveries(stream.get(), &TableStream::delivered);
        QSignalSpy failures(stream.get(), &TableStream::failed);

        // Here no connection was ever made, and the stream reports that once; a stream that had
        // already delivered rows reconnects by itself, as in the case above.
        QVERIFY(failures.wait(5000));
        QCOMPARE(failures.size(), 1);
        QVERIFY(deliveries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TableStreamIntegrationTest)
#include "tst_table_stream_integration.moc"
