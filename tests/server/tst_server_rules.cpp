/*
 * Tests what the server promises over its REST interface: rows stay with their owner, deletes
 * cascade, balance and budget adjustments add up, malformed function calls are refused, and
 * answered writes outlive the process. Tests of the rules use a ServerTestFixture, whose change
 * feed shows which changes a request published as well as what it answered. Tests of durability
 * run the real executable through ServerProcess instead, because they end it by a kill or a
 * signal. Such a server must be started before any request, since start() learns its address and
 * key from its output.
 */
#include "sample_rows.h"
#include "server_test_fixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

using Session = ServerTestFixture::Session;
using namespace SampleRows;

// One row in each table for a user.
QMap<QString, qint64> seedEveryTable(ServerTestFixture &fixture, const Session &user)
{
    // The account comes first because the budget, the expense and the cashback record name its id,
    // and the cashback record also names the expense. The map is keyed by table name, so a caller
    // can build request paths straight from its entries.
    QMap<QString, qint64> ids;
    ids["accounts"] = idOf(fixture.insert(user, "accounts", account("card")));
    ids["budgets"] = idOf(fixture.insert(user, "budgets", budget(ids["accounts"])));
    ids["transactions"] = idOf(fixture.insert(user, "transactions", expense(ids["accounts"], 12.5)));
    ids["cashback_records"] = idOf(fixture.insert(user, "cashback_records",
                                                  {{"expense_transaction_id", ids["transactions"]},
                                                   {"cashback_amount", 1},
                                                   {"receive_account", ids["accounts"]},
                                                   {"time", Time}}));
    ids["investments"] = idOf(
        fixture.insert(user, "investments",
                       {{"name", "fund"}, {"type", "fund"}, {"cost", 1}, {"current_value", 1}, {"update_time", Time}}));
    return ids;
}

// Body for adjust_account_balance. The budget function needs a month as well, so
// badFunctionCalls_data() can swap this body with that of budgetAdjustment() to get a missing or
// an extra parameter.
QJsonObject adjustment(qint64 accountId, double delta)
{
    return {{"account_id", accountId}, {"delta", delta}};
}

QJsonObject budgetAdjustment(qint64 accountId, const QString &month, double delta)
{
    return {{"account_id", accountId}, {"month", month}, {"delta", delta}};
}

// pennyloft-server in a child process, so that a test can kill it without warning.
class ServerProcess
{
public:
    // Returns true only after the child has printed its address and key, which the tests take as
    // the sign that it accepts requests. The address is read from the output, so no test depends
    // on a fixed port.
    bool start(const QString &dataDir)
    {
        m_process.start(QStringLiteral(PENNYLOFT_SERVER_EXECUTABLE), {"--data", dataDir, "--port", "0"});
        if (!m_process.waitForStarted())
            return false;
        QByteArray output;
        QDeadlineTimer deadline(10000);
        // Output can arrive in pieces, so it is gathered until two line ends are seen; by then
        // both the address and the key are complete. Each wait is short so that the ten second
        // limit is checked again even when the child stays silent.
        while (output.count('\n') < 2 && !deadline.hasExpired()) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
        }
        const QStringList lines = QString::fromUtf8(output).split('\n');
        if (lines.size() < 2)
            return false;
        // Section -1 is the text after the last space, so "Publishable key: abc" gives "abc"
        // whatever words come before it.
        m_url = lines.at(0).section(' ', -1); // "Pennyloft server listening on <url>"
        m_key = lines.at(1).section(' ', -1); // "Publishable key: <key>"
        return true;
    }

    // POSTs the body, or GETs when the body is null; waits for the whole answer.
    QJsonDocument request(const QString &path, const QByteArray &body, const QString &bearer = {})
    {
        QNetworkRequest request(QUrl(m_url + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toLatin1());
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
        // Null and empty differ here: QByteArray() sends a GET, while QByteArray("") would send a
        // POST with an empty body.
        QNetworkReply *reply = body.isNull() ? m_network.get(request) : m_network.post(request, body);
        // Network replies need a running event loop, so a local one makes the call synchronous. It
        // ends when the reply finishes or after ten seconds, so a hung server cannot block the
        // test run.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // The deletion waits for a later pass of an event loop, so the reply can still be read on
        // the next line.
        reply->deleteLater();
        // The HTTP status is not looked at, and a body that is not JSON gives a null document.
        // Callers notice a failure through an empty token or a wrong row count.
        return QJsonDocument::fromJson(reply->readAll());
    }

    // On Unix this is SIGKILL, which the server cannot catch, so none of its shutdown code runs.
    // Waiting for the end keeps the old process from overlapping with one started next on the same
    // data directory. The name hides the POSIX function, which stopWith() therefore calls as
    // ::kill.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

#ifdef Q_OS_UNIX
    // Sends the signal and waits for the process to end; true when it ended by returning from
    // main() with status 0.
    bool stopWith(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        // A process that dies of the signal itself is reported as CrashExit, so this is true only
        // if the server handled the signal and left in the normal way within ten seconds.
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit &&
            m_process.exitCode() == 0;
    }
#endif

private:
    // Destroying a QProcess kills a child that is still running, so a test that returns early from
    // a failed check leaves no server behind.
    QProcess m_process;
    QNetworkAccessManager m_network;
    // Set by start() and used by request(). Both are read anew for each process, so a restarted
    // server may have another port.
    QString m_url;
    QString m_key;
};

} // namespace

// Each test builds its own fixture or data directory, so no test relies on rows left by another
// and they can run singly.
class ServerRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ada owns one row in each seeded table, and Bob, or a caller with no token, tries to reach
    // it. Many refused writes answer 204 just as successful ones do, so the proof lies in Ada's
    // rows and in the change feed.
    void usersReachOnlyTheirOwnRows()
    {
        ServerTestFixture fixture;
        FeedRecorder feed(fixture.server().changeFeed());
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const Session bob = fixture.signUp(QStringLiteral("bob@example.com"));
        const QMap<QString, qint64> adaIds = seedEveryTable(fixture, ada);
        // Baseline taken after seeding, so that the comparison near the end counts only what the
        // attempts below published.
        const qsizetype published = feed.changes.size();

        for (auto it = adaIds.cbegin(); it != adaIds.cend(); ++it) {
            const QString table = it.key();
            const QString byId = QStringLiteral("/rest/v1/%1?id=eq.%2").arg(table).arg(it.value());
            QCOMPARE(fixture.rows(bob, table).size(), 0);
            // Asking for Ada's user id outright finds nothing either: a filter narrows what Bob
            // may see and never widens it.
            QCOMPARE(fixture.rows(bob, QStringLiteral("%1?user_id=eq.%2").arg(table, ada.userId)).size(), 0);
            // Asking for the representation makes the answer list the changed rows, so 200 with an
            // empty array shows that the update matched none.
            const HttpResult update = fixture.send("PATCH", byId, json({{"type", "stolen"}}), bob.accessToken,
                                                   {{"Prefer", "return=representation"}});
            // For budgets and cashback_records the answer to this patch is left unchecked. The
            // feed count at the end still covers them, since a successful change would be
            // published.
            if (table == QStringLiteral("accounts") || table == QStringLiteral("transactions") ||
                table == QStringLiteral("investments")) {
                QCOMPARE(update.status, 200);
                QCOMPARE(update.body, QByteArray("[]"));
            }
            // 204 does not tell whether a row was deleted; the count of Ada's rows at the end of
            // the loop does.
            QCOMPARE(fixture.send("DELETE", byId, {}, bob.accessToken).status, 204);
            // The publishable key alone reads nothing and changes nothing.
            QCOMPARE(fixture.send("GET", "/rest/v1/" + table, {}).body, QByteArray("[]"));
            QCOMPARE(fixture.send("DELETE", byId, {}).status, 204);
            const HttpResult anonInsert = fixture.send("POST", "/rest/v1/" + table, json({{"type", "x"}}));
            // Without a user an insert is an error, unlike the read and the delete above, which
            // merely match no rows.
            QCOMPARE(anonInsert.status, 401);
            QCOMPARE(anonInsert.object().value("code").toString(), QStringLiteral("42501"));
            QCOMPARE(fixture.rows(ada, table).size(), 1);
        }

        // Functions move only the caller's rows.
        QCOMPARE(fixture
                     .send("POST", "/rest/v1/rpc/adjust_account_balance", json(adjustment(adaIds["accounts"], -50)),
                           bob.accessToken)
                     .status,
                 204);
        QCOMPARE(fixture
                     .send("POST", "/rest/v1/rpc/adjust_budget_used_amount",
                           json(budgetAdjustment(adaIds["accounts"], "2025-03", 50)), bob.accessToken)
                     .status,
                 204);
        const HttpResult anonCall =
            fixture.send("POST", "/rest/v1/rpc/adjust_account_balance", json(adjustment(adaIds["accounts"], -50)));
        QCOMPARE(anonCall.status, 401);
        // Had either call by Bob or the one without a token taken effect, the balance would be 50
        // or less instead of 100, and the budget's used amount 50 instead of 0.
        QCOMPARE(fixture.rows(ada, "accounts").at(0).toObject().value("balance").toDouble(), 100.0);
        QCOMPARE(fixture.rows(ada, "budgets").at(0).toObject().value("used_amount").toDouble(), 0.0);

        // A row cannot name another user's row, nor be handed over to another user.
        const HttpResult foreignBudget =
            fixture.send("POST", "/rest/v1/budgets", json(budget(adaIds["accounts"])), bob.accessToken);
        QCOMPARE(foreignBudget.status, 409);
        // The one write by Bob that is meant to succeed. It accounts for the single extra change
        // in the feed.
        const qint64 bobAccount = idOf(fixture.insert(bob, "accounts", account("bob's")));
        QCOMPARE(fixture
                     .send("PATCH", QStringLiteral("/rest/v1/accounts?id=eq.%1").arg(bobAccount),
                           json({{"user_id", ada.userId}}), bob.accessToken)
                     .status,
                 204);
        // A handover would leave Bob with no account and Ada with two. The 204 alone would not
        // show this.
        QCOMPARE(fixture.rows(bob, "accounts").size(), 1);
        QCOMPARE(fixture.rows(ada, "accounts").size(), 1);

        // Bob's attempts published nothing but his own account.
        QCOMPARE(feed.changes.size(), published + 1);
        QCOMPARE(feed.changes.last().userId, bob.userId);

        // Deleting by owner, as the full reset does, touches only the caller's rows.
        QCOMPARE(fixture.send("DELETE", "/rest/v1/accounts?user_id=eq." + bob.userId, {}, bob.accessToken).status, 204);
        QCOMPARE(fixture.rows(bob, "accounts").size(), 0);
        QCOMPARE(fixture.rows(ada, "accounts").size(), 1);
    }

    // Sets up two budgets on the account to be deleted and one on another account, so the cascade
    // is shown both to reach every dependent budget and to stop there.
    void deletingARowDeletesWhatReferencesIt()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const QMap<QString, qint64> ids = seedEveryTable(fixture, ada);
        const qint64 otherAccount = idOf(fixture.insert(ada, "accounts", account("other")));
        const qint64 secondBudget = idOf(fixture.insert(ada, "budgets", budget(ids["accounts"], "2025-04")));
        const qint64 otherBudget = idOf(fixture.insert(ada, "budgets", budget(otherAccount)));
        // Connected after the inserts, so the feed holds nothing but the deletions.
        FeedRecorder feed(fixture.server().changeFeed());

        QCOMPARE(
            fixture
                .send("DELETE", QStringLiteral("/rest/v1/accounts?id=eq.%1").arg(ids["accounts"]), {}, ada.accessToken)
                .status,
            204);

        const QJsonArray budgets = fixture.rows(ada, "budgets");
        QCOMPARE(budgets.size(), 1);
        QCOMPARE(idOf(budgets.at(0).toObject()), otherBudget);
        QCOMPARE(fixture.rows(ada, "transactions").size(), 1); // still names the deleted account

        // One account plus its two budgets. Had the expense or the cashback record gone too, there
        // would be more.
        QCOMPARE(feed.changes.size(), 3);
        // A set, because the order in which the two budgets are published is not part of the rule.
        QSet<qint64> deletedBudgets;
        for (const RowChange &change : feed.changes) {
            QCOMPARE(change.type, QStringLiteral("DELETE"));
            QCOMPARE(change.userId, ada.userId);
            if (change.table == QStringLiteral("budgets")) {
                deletedBudgets.insert(idOf(change.oldRecord));
                // The old record of a cascaded delete carries the whole row and not just its id,
                // as for a row deleted directly.
                QCOMPARE(change.oldRecord.value("account_id").toInteger(), ids["accounts"]);
                QCOMPARE(change.oldRecord.value("limit_amount").toDouble(), 500.0);
            }
        }
        QCOMPARE(deletedBudgets, QSet<qint64>({ids["budgets"], secondBudget}));

        // An expense takes its cashback records along.
        QCOMPARE(fixture
                     .send("DELETE", QStringLiteral("/rest/v1/transactions?id=eq.%1").arg(ids["transactions"]), {},
                           ada.accessToken)
                     .status,
                 204);
        QCOMPARE(fixture.rows(ada, "cashback_records").size(), 0);
        // The dependent row's change is the last one, so a server that published the expense after
        // its cashback record would fail here.
        QCOMPARE(feed.changes.last().table, QStringLiteral("cashback_records"));
    }

    void adjustmentsAddUp()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const qint64 card = idOf(fixture.insert(ada, "accounts", account("card", 100)));
        const qint64 march = idOf(fixture.insert(ada, "budgets", budget(card, "2025-03", 10)));
        // Same account and month as the budget above, to pin down what an adjustment does when two
        // rows match.
        const qint64 duplicate = idOf(fixture.insert(ada, "budgets", budget(card, "2025-03", 0)));
        FeedRecorder feed(fixture.server().changeFeed());

        for (const double delta : {-30.25, 12.5, 0.1, 0.2})
            QCOMPARE(
                fixture
                    .send("POST", "/rest/v1/rpc/adjust_account_balance", json(adjustment(card, delta)), ada.accessToken)
                    .status,
                204);
        // The expected value is summed in the order of the calls: 100 - 30.25 + 12.5 + 0.1 + 0.2 =
        // 82.55. QCOMPARE allows a tiny relative difference between doubles, so rounding in the
        // last digits does not fail the test.
        QCOMPARE(fixture.rows(ada, "accounts").at(0).toObject().value("balance").toDouble(),
                 100 - 30.25 + 12.5 + 0.1 + 0.2);

        QCOMPARE(fixture
                     .send("POST", "/rest/v1/rpc/adjust_budget_used_amount",
                           json(budgetAdjustment(card, "2025-03", 30.25)), ada.accessToken)
                     .status,
                 204);
        // 10 + 30.25 = 40.25 on the budget inserted first; its duplicate must stay at 0, so an
        // expense is not counted twice.
        QCOMPARE(fixture.rows(ada, QStringLiteral("budgets?id=eq.%1").arg(march))
                     .at(0)
                     .toObject()
                     .value("used_amount")
                     .toDouble(),
                 40.25);
        QCOMPARE(fixture.rows(ada, QStringLiteral("budgets?id=eq.%1").arg(duplicate))
                     .at(0)
                     .toObject()
                     .value("used_amount")
                     .toDouble(),
                 0.0);

        // Four balance changes and one budget change. Adjusting the duplicate as well would have
        // made six.
        QCOMPARE(feed.changes.size(), 5);
        const RowChange last = feed.changes.last();
        QCOMPARE(last.table, QStringLiteral("budgets"));
        QCOMPARE(last.type, QStringLiteral("UPDATE"));
        QCOMPARE(last.oldRecord.value("used_amount").toDouble(), 10.0);
        QCOMPARE(last.record.value("used_amount").toDouble(), 40.25);
        QCOMPARE(last.record.value("month").toString(), QStringLiteral("2025-03"));

        // No such row: nothing happens and nothing is published.
        QCOMPARE(fixture
                     .send("POST", "/rest/v1/rpc/adjust_budget_used_amount", json(budgetAdjustment(card, "2025-05", 1)),
                           ada.accessToken)
                     .status,
                 204);
        // The fixture holds a single account, so this id belongs to no row. A missing target is no
        // error and answers 204 like a real adjustment.
        QCOMPARE(
            fixture
                .send("POST", "/rest/v1/rpc/adjust_account_balance", json(adjustment(card + 1000, 1)), ada.accessToken)
                .status,
            204);
        QCOMPARE(feed.changes.size(), 5);
    }

    // The 404 rows fail because no function has that name with exactly those parameters. The 400
    // rows reach a known function or path but carry a value or a body that cannot be used.
    void badFunctionCalls_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("unknown function") << "drop_everything" << json(adjustment(1, 1)) << 404 << "PGRST202";
        // This body has no month, which the budget function requires.
        QTest::newRow("missing parameter")
            << "adjust_budget_used_amount" << json(adjustment(1, 1)) << 404 << "PGRST202";
        // The month is unknown to the account function; it is refused and not ignored.
        QTest::newRow("extra parameter") << "adjust_account_balance" << json(budgetAdjustment(1, "2025-03", 1)) << 404
                                         << "PGRST202";
        QTest::newRow("text delta") << "adjust_account_balance" << QByteArray(R"({"account_id":1,"delta":"much"})")
                                    << 400 << "22P02";
        // Null has a code of its own, apart from the one for a value of the wrong type.
        QTest::newRow("null delta") << "adjust_account_balance" << QByteArray(R"({"account_id":1,"delta":null})") << 400
                                    << "22004";
        QTest::newRow("fractional id") << "adjust_account_balance" << QByteArray(R"({"account_id":1.5,"delta":1})")
                                       << 400 << "22P02";
        QTest::newRow("not an object") << "adjust_account_balance" << QByteArray("[1]") << 400 << "PGRST102";
    }
    void badFunctionCalls()
    {
        // The names must match the columns declared in badFunctionCalls_data(), as QFETCH looks
        // them up by name.
        QFETCH(QString, function);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        fixture.insert(ada, "accounts", account("card", 100));
        const HttpResult result = fixture.send("POST", "/rest/v1/rpc/" + function, body, ada.accessToken);
        QCOMPARE(result.status, status);
        QCOMPARE(result.object().value("code").toString(), code);
        // The refused call must also leave the balance alone, so an error sent after a partial
        // write would be caught.
        QCOMPARE(fixture.rows(ada, "accounts").at(0).toObject().value("balance").toDouble(), 100.0);
    }

    // A write that was answered survives the server being killed right after.
    void acknowledgedWritesSurviveAKill()
    {
        // Declared outside the inner block so that the directory outlives the first server and the
        // second one opens the same data.
        QTemporaryDir dir;
        QString token;
        {
            ServerProcess server;
            QVERIFY(server.start(dir.filePath("data")));
            token = server.request("/auth/v1/signup", json({{"email", "ada@example.com"}, {"password", "secret-1"}}))
                        .object()
                        .value("access_token")
                        .toString();
            QVERIFY(!token.isEmpty());
            // request() waits for each answer, so all twenty writes have been answered before the
            // kill.
            for (int i = 0; i < 20; ++i)
                server.request("/rest/v1/accounts", json(account(QStringLiteral("card %1").arg(i))), token);
            server.kill();
        }
        ServerProcess server;
        QVERIFY(server.start(dir.filePath("data")));
        // The null body makes this a GET. The token comes from the first process, so the test also
        // needs sessions to survive the restart. An error object instead of an array would count
        // as zero rows and fail below.
        const QJsonArray accounts = server.request("/rest/v1/accounts?select=name", QByteArray(), token).array();
        server.kill();
        QCOMPARE(accounts.size(), 20);
    }

    // Asked to stop, the server ends as after a normal quit: the database is closed with its
    // WAL checkpointed, so the database file alone holds every answered write.
    void stopsCleanlyWhenAskedTo_data()
    {
        QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP (the session ends)") << int(SIGHUP);
#endif
    }

    void stopsCleanlyWhenAskedTo()
    {
#ifndef Q_OS_UNIX
        QSKIP("sends POSIX signals");
#else
        QFETCH(int, signal);
        QTemporaryDir dir;
        ServerProcess server;
        QVERIFY(server.start(dir.filePath("data")));
        const QString token =
            server.request("/auth/v1/signup", json({{"email", "ada@example.com"}, {"password", "secret-1"}}))
                .object()
                .value("access_token")
                .toString();
        for (int i = 0; i < 20; ++i)
            server.request("/rest/v1/accounts", json(account(QStringLiteral("card %1").arg(i))), token);
        QVERIFY(server.stopWith(signal));

        const QString database = dir.filePath("data/pennyloft.sqlite3");
        // SQLite normally removes the -wal file when the last connection closes; an empty one is
        // accepted too, since it holds no writes.
        QVERIFY(!QFile::exists(database + "-wal") || QFileInfo(database + "-wal").size() == 0);
        // A copy of the file alone, so that no -wal could add anything.
        const QString copy = dir.filePath("alone.sqlite3");
        QVERIFY(QFile::copy(database, copy));
        {
            // The inner block destroys the query and the connection object before
            // removeDatabase(), which would otherwise warn that the connection is still in use.
            QSqlDatabase alone = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
            alone.setDatabaseName(copy);
            QVERIFY(alone.open());
            // The constructor runs the statement at once, so next() only has to step onto the
            // single result row.
            QSqlQuery count(QStringLiteral("SELECT count(*) FROM accounts"), alone);
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 20);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("alone"));
#endif
    }
};

// A core application is enough, as nothing here draws, and it provides what the event loops in
// request() need. The .moc file is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(ServerRulesTest)
#include "tst_server_rules.moc"
