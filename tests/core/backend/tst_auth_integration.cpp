/*
 * Follows a sign-in session through its whole life against a real local server: opening, storing,
 * restoring, renewing and ending it. AuthClient keeps the current session, writes it to the
 * credential store and announces changes through authStateChanged, so the tests compare three
 * views: the signals in order, the session in memory and the stored entry. Some tests alter the
 * server's token lifetime, clock or database to provoke a renewal or a refusal. Since renewals and
 * store writes run in the background, their results are waited for and not read at once.
 */
#include "local_backend.h"

#include "await_result.h"
#include "core/backend/realtime/realtime_channel.h"
#include "core/store/memory_credential_store.h"
#include "pending_call.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace {

// Must equal the key the client itself uses, because tests both look up entries under it and seed
// new stores with it.
const QString sessionKey = QStringLiteral("pennyloft_session");

// A missing entry gives an empty object, since parsing an empty text yields a null document.
// Callers then see absent values and a failed comparison, not a crash.
QJsonObject storedSession(const MemoryCredentialStore &store)
{
    return QJsonDocument::fromJson(store.entries().value(sessionKey).toUtf8()).object();
}

// Lists the events in the order they were emitted, which lets a single comparison check order and
// number together.
QList<AuthEvent> events(const QSignalSpy &spy)
{
    QList<AuthEvent> result;
    for (const auto &arguments : spy)
        result.append(arguments.at(0).value<AuthEvent>());
    return result;
}

// A stored session whose access token has already expired, as after a long time offline.
QString expiredCopy(const MemoryCredentialStore &store)
{
    QJsonObject session = storedSession(store);
    // One minute in the past: at second 1000 the entry would say 940. The tokens stay as they
    // were, so the refresh token can still be exchanged for a new session.
    session.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 60);
    return QString::fromUtf8(QJsonDocument(session).toJson());
}

// A credential store whose writes wait until the test releases them, as a keyring does that
// asks for a password; then they keep the value or, when `keeps` is false, drop it.
class HeldCredentialStore : public MemoryCredentialStore
{
public:
    // Holds back each write. `calls` tells how many have arrived and finish() lets the waiting one
    // go on.
    PendingCall gate;
    bool keeps = true;
    // Counts writes that got past the gate, whether they were then kept or dropped, so a test can
    // wait for one that stores nothing.
    int answered = 0;

    // Key and value are taken by value so that the coroutine owns them while it is suspended at
    // the gate; references could dangle by then.
    QCoro::Task<bool> write(QString key, QString value) override
    {
        co_await gate.wait();
        ++answered;
        // Returning false is how the store says that the value was not kept, which the client
        // turns into sessionNotKept.
        if (!keeps)
            co_return false;
        co_return co_await MemoryCredentialStore::write(key, value);
    }
};

} // namespace

class AuthIntegrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signsUpInAndOut()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        // Created before the sign-up so that the first event is recorded as well.
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        const QString email = signUpFresh(*client);
        QCOMPARE(events(spy), QList{AuthEvent::SignedIn});
        const QString userId = client->currentUserId();
        QVERIFY(!userId.isEmpty());
        QCOMPARE(storedSession(credentials).value(QLatin1String("user_id")).toString(), userId);
        // Fixes the exact set of stored fields. QJsonObject returns its keys sorted, hence the
        // alphabetical list.
        QCOMPARE(storedSession(credentials).keys(),
                 (QStringList{QStringLiteral("access_token"), QStringLiteral("email"), QStringLiteral("expires_at"),
                              QStringLiteral("refresh_token"), QStringLiteral("user_id")}));

        // The session's token reaches the tables: the server fills in the owner.
        const auto inserted = awaitResult(
            client->from(QStringLiteral("accounts"))
                .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("招商银行")},
                                    {QStringLiteral("type"), QStringLiteral("bank")},
                                    {QStringLiteral("created_time"), QStringLiteral("2026-08-01T10:00:00")},
                                    {QStringLiteral("updated_time"), QStringLiteral("2026-08-01T10:00:00")}})
                .select()
                .single());
        QVERIFY(std::holds_alternative<QJsonObject>(inserted));
        // The inserted row named no user, so this value can only have come from the server, which
        // took it from the access token.
        QCOMPARE(std::get<QJsonObject>(inserted).value(QLatin1String("user_id")).toString(), userId);

        QCOMPARE(awaitFailure(client->auth().signOut()), std::nullopt);
        QCOMPARE(events(spy), (QList{AuthEvent::SignedIn, AuthEvent::SignedOut}));
        QVERIFY(!client->auth().currentSession());
        QVERIFY(!credentials.entries().contains(sessionKey));
        const auto rowsAfter = awaitResult(client->from(QStringLiteral("accounts")).select().list());
        // Without a session the server may either refuse the read or return no rows; both count as
        // seeing nothing.
        QVERIFY(!std::holds_alternative<QJsonArray>(rowsAfter) || std::get<QJsonArray>(rowsAfter).isEmpty());

        // The password has to match the one signUpFresh() registers with.
        const auto signedIn = awaitResult(client->auth().signInWithPassword(email, QStringLiteral("secret-123")));
        QVERIFY(std::holds_alternative<AuthResponse>(signedIn));
        QCOMPARE(client->currentUserId(), userId);
        // The list now holds three events, signed in, signed out and signed in again, so the last
        // one belongs to this sign-in.
        QCOMPARE(events(spy).last(), AuthEvent::SignedIn);
    }

    void refusedSignInCarriesTheServersText()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        const QString email = signUpFresh(*client);
        // Signing out first gives the final check its meaning: a session found there could only
        // come from the refused attempt.
        QCOMPARE(awaitFailure(client->auth().signOut()), std::nullopt);

        const auto result = awaitResult(client->auth().signInWithPassword(email, QStringLiteral("wrong-password")));
        const auto *error = std::get_if<AppError>(&result);
        QVERIFY(error);
        QCOMPARE(error->kind(), AppError::Kind::Backend);
        QVERIFY(!error->message().isEmpty());
        QVERIFY(!error->message().contains(QLatin1String("HTTP status"))); // the server's words, not ours
        QVERIFY(!client->auth().currentSession());
    }

    void signUpAwaitingConfirmationOpensNoSession()
    {
        LocalServerOptions options;
        options.requireEmailConfirmation = true;
        LocalBackend backend(options);
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        const auto result =
            awaitResult(client->auth().signUp(LocalBackend::freshEmail(), QStringLiteral("secret-123")));
        QVERIFY(std::holds_alternative<AuthResponse>(result));
        QVERIFY(!std::get<AuthResponse>(result).userId.isEmpty());
        // The account exists and has an id, but the response carries no session. Hence no event is
        // emitted and nothing is stored.
        QVERIFY(!std::get<AuthResponse>(result).session);
        QVERIFY(spy.isEmpty());
        QVERIFY(credentials.entries().isEmpty());
    }

    void newClientRestoresTheStoredSession()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto first = backend.client(&credentials);
        signUpFresh(*first);
        QCOMPARE(awaitFailure(
                     first->from(QStringLiteral("accounts"))
                         .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("现金")},
                                             {QStringLiteral("type"), QStringLiteral("cash")},
                                             {QStringLiteral("created_time"), QStringLiteral("2026-08-01T10:00:00")},
                                             {QStringLiteral("updated_time"), QStringLiteral("2026-08-01T10:00:00")}})
                         .execute()),
                 std::nullopt);
        // Ends the first client before the second starts, so the store is the one place the
        // session can come from.
        first.reset();

        auto second = backend.client(&credentials);
        QSignalSpy spy(&second->auth(), &AuthClient::authStateChanged);
        QCOMPARE(awaitFailure(second->restoreSession()), std::nullopt);
        // A restored session is announced as InitialSession, which lets listeners tell a start
        // from a fresh sign-in.
        QCOMPARE(events(spy), QList{AuthEvent::InitialSession});
        QVERIFY(second->auth().currentSession());

        const auto rows = awaitResult(second->from(QStringLiteral("accounts")).select(QStringLiteral("name")).list());
        QVERIFY(std::holds_alternative<QJsonArray>(rows));
        // Finding the row the first client inserted shows that the restored token belongs to the
        // same user.
        QCOMPARE(std::get<QJsonArray>(rows),
                 (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("现金")}}}));
    }

    void renewsTheTokenAndEndsASessionWhoseRenewalIsRefused()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);
        // Taken before the renewal, so it holds the refresh token that the renewal is about to use
        // up. The second device below starts from it.
        const QString staleStored = credentials.entries().value(sessionKey);
        // A copy, because the renewal replaces the session inside the client.
        const Session before = *client->auth().currentSession();
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        const auto renewed = awaitResult(client->auth().refreshSession());
        QVERIFY(std::holds_alternative<Session>(renewed));
        QCOMPARE(events(spy), QList{AuthEvent::TokenRefreshed});
        QVERIFY(std::get<Session>(renewed).refreshToken != before.refreshToken);
        QCOMPARE(storedSession(credentials).value(QLatin1String("refresh_token")).toString(),
                 std::get<Session>(renewed).refreshToken);
        // The transport must carry the new access token as well, or later requests would go on
        // sending the old one.
        QCOMPARE(client->transport().bearerToken(), std::get<Session>(renewed).accessToken);
        QCOMPARE(client->auth().currentSession(), std::get<Session>(renewed));

        // A second device still holding the used refresh token is signed out when it renews.
        MemoryCredentialStore staleCredentials({{sessionKey, staleStored}});
        auto stale = backend.client(&staleCredentials);
        QSignalSpy staleSpy(&stale->auth(), &AuthClient::authStateChanged);
        // Restoring succeeds even with the used refresh token; the refusal comes with the renewal
        // below.
        QCOMPARE(awaitFailure(stale->restoreSession()), std::nullopt);
        // Must precede the call that logs the warning. QTest also fails the test if the message
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, "The sign-in session could not be renewed and has ended");
        const auto refused = awaitResult(stale->auth().refreshSession());
        QVERIFY(std::holds_alternative<AppError>(refused));
        QCOMPARE(std::get<AppError>(refused).kind(), AppError::Kind::Backend);
        // A renewal refused by the backend ends the session: the client signs out and removes the
        // stored entry.
        QCOMPARE(events(staleSpy), (QList{AuthEvent::InitialSession, AuthEvent::SignedOut}));
        QVERIFY(!staleCredentials.entries().contains(sessionKey));
    }

    void concurrentRenewalsShareOneRequest()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        // Were the used refresh token sent twice, the server would refuse the second and end
        // the session.
        auto both = [](QCoro::Task<Session> first, QCoro::Task<Session> second) -> QCoro::Task<QList<Session>> {
            // Both renewals are already under way when this runs, because a QCoro task starts when
            // its function is called. Awaiting them one after the other merely collects the
            // results.
            const Session firstSession = co_await std::move(first);
            const Session secondSession = co_await std::move(second);
            co_return QList{firstSession, secondSession};
        };
        const auto sessions = awaitResult(both(client->auth().refreshSession(), client->auth().refreshSession()));
        QVERIFY(std::holds_alternative<QList<Session>>(sessions));
        // Each renewal hands out a new refresh token, so equal sessions mean that both callers got
        // the result of the same request.
        QCOMPARE(std::get<QList<Session>>(sessions).at(0), std::get<QList<Session>>(sessions).at(1));
        QCOMPARE(client->auth().currentSession(), std::get<QList<Session>>(sessions).at(0));
        QCOMPARE(events(spy), QList{AuthEvent::TokenRefreshed});
    }

    void renewsOnItsOwnBeforeExpiry()
    {
        LocalServerOptions options;
        // Two seconds is short enough for the client's own renewal to fall within the test; no
        // line below asks for one.
        options.accessTokenLifetimeSeconds = 2;
        LocalBackend backend(options);
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);
        const QString firstToken = client->auth().currentSession()->accessToken;
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        // The token lasts 2 seconds, so waiting up to 3 leaves a margin of one second.
        QVERIFY(waitForAuthEvent(spy, AuthEvent::TokenRefreshed, 3000));
        QVERIFY(client->auth().currentSession()->accessToken != firstToken);
    }

    void restoredExpiredSessionIsRenewedInTheBackground()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto first = backend.client(&credentials);
        signUpFresh(*first);
        const QString userId = first->currentUserId();
        // Once this client is gone, the one created below is alone in holding the refresh token.
        first.reset();

        MemoryCredentialStore expired({{sessionKey, expiredCopy(credentials)}});
        auto client = backend.client(&expired);
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);
        QCOMPARE(awaitFailure(client->restoreSession()), std::nullopt);
        // Signed in at once, before any answer from the server.
        QCOMPARE(client->currentUserId(), userId);
        QVERIFY(waitForAuthEvent(spy, AuthEvent::TokenRefreshed));
        // The stored expiry was a minute in the past, so a time in the future proves that the
        // renewed session was written back too.
        QVERIFY(storedSession(expired).value(QLatin1String("expires_at")).toInteger() >
                QDateTime::currentSecsSinceEpoch());
    }

    // Signing in never waits for the credential store. The store is written in the background,
    // one write at a time, the newest session last; a store that cannot keep the session is
    // reported once.
    void signingInDoesNotWaitForTheCredentialStore()
    {
        LocalBackend backend;
        HeldCredentialStore credentials;
        auto client = backend.client(&credentials);
        QSignalSpy notKept(&client->auth(), &AuthClient::sessionNotKept);

        const QString email = signUpFresh(*client);
        QVERIFY(client->auth().currentSession());
        // The sign-up has finished although its write is still waiting at the gate.
        QCOMPARE(credentials.gate.calls, 1);
        // Signing out also completes while the earlier write is held, leaving the removal queued
        // behind it.
        QCOMPARE(awaitFailure(client->auth().signOut()), std::nullopt);
        credentials.gate.finish();
        // The held session is written first and the sign-out's removal after it.
        QTRY_COMPARE(credentials.answered, 1);
        // In the opposite order, the late write would bring the session back into the store after
        // the sign-out.
        QVERIFY(credentials.entries().isEmpty());
        QCOMPARE(notKept.size(), 0);

        credentials.keeps = false;
        // The counter stands at 1 from the first write, so the attempts bring it to 2 and then 3.
        // The report count is 1 after both, which shows that the second loss stays silent.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(std::holds_alternative<AuthResponse>(
                awaitResult(client->auth().signInWithPassword(email, QStringLiteral("secret-123")))));
            credentials.gate.finish();
            QTRY_COMPARE(credentials.answered, 1 + attempt);
            QCOMPARE(notKept.size(), 1);
        }
        QVERIFY(credentials.entries().isEmpty());
        // A store that drops the session costs just the next start; the user remains signed in for
        // now.
        QVERIFY(client->auth().currentSession());
    }

    // A request the backend answers 401 leads to one renewal of the session. When the backend
    // no longer holds the user (its database was replaced), the renewal is refused and the
    // client signs out; when the token had only expired there, the session goes on renewed.
    void rejectedTokenIsRenewedOrEndsTheSession_data()
    {
        QTest::addColumn<bool>("userGone");
        QTest::newRow("database replaced") << true;
        QTest::newRow("token expired on the backend's clock") << false;
    }

    void rejectedTokenIsRenewedOrEndsTheSession()
    {
        QFETCH(bool, userGone);
        // Declared before the backend because the clock below refers to it. It therefore outlives
        // the server that reads the clock.
        qint64 serverAheadSeconds = 0;
        LocalServerOptions options;
        // The server's time is the real time plus the offset. Raising the offset later moves the
        // server ahead without touching the client's clock.
        options.clock = [&] { return QDateTime::currentDateTime().addSecs(serverAheadSeconds); };
        LocalBackend backend(options);
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        signUpFresh(*client);
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        if (userGone) {
            // Removing the database file makes the server forget the user, while the client still
            // holds a session that looks valid to it.
            backend.restart([&] { QVERIFY(QFile::remove(backend.dataDir() + QStringLiteral("/pennyloft.sqlite3"))); });
            QTest::ignoreMessage(QtWarningMsg, "The sign-in session could not be renewed and has ended");
        } else {
            // 7200 seconds ahead, the server regards the access token as expired, whereas by the
            // client's own clock it is still good. No renewal is therefore due on the client's
            // side, and the 401 has to trigger it.
            serverAheadSeconds = 2 * 3600;
        }
        // This read itself fails in both cases. It is not repeated after the renewal, so a caller
        // has to read again.
        const auto refused = awaitResult(client->from(QStringLiteral("accounts")).select().list());
        QVERIFY(std::holds_alternative<AppError>(refused));

        if (userGone) {
            QVERIFY(waitForAuthEvent(spy, AuthEvent::SignedOut));
            QVERIFY(!client->auth().currentSession());
            // Polled, since the stored entry is removed in the background and may outlast the
            // signal for a moment.
            QTRY_VERIFY(!credentials.entries().contains(sessionKey));
        } else {
            QVERIFY(waitForAuthEvent(spy, AuthEvent::TokenRefreshed));
            QVERIFY(client->auth().currentSession());
            // Reading again shows that the server accepts the renewed token even by its advanced
            // clock.
            const auto rows = awaitResult(client->from(QStringLiteral("accounts")).select().list());
            QVERIFY(std::holds_alternative<QJsonArray>(rows));
            // Checked after the second read, so it also shows that this read caused no further
            // renewal.
            QCOMPARE(events(spy), QList{AuthEvent::TokenRefreshed});
        }
    }

    // A change stream reads its table only once joined, so a token the backend no longer takes
    // shows first as a refused join. A refusal does not say whether the token is at fault: the
    // session is renewed once per sign-in. A backend that lost the user refuses the renewal too
    // and the client signs out; a refusal for the channel's own fault leaves the renewed
    // session alone, and further refusals renew nothing until the next sign-in.
    void refusedChangeStreamJoinRenewsTheSessionOnce()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto client = backend.client(&credentials);
        const QString email = signUpFresh(*client);
        QSignalSpy spy(&client->auth(), &AuthClient::authStateChanged);

        // The server refuses this subscription for its content, so the joins below fail however
        // good the token is. That is the case of a fault in the channel itself.
        const QJsonObject refusedConfig{
            {QStringLiteral("postgres_changes"),
             QJsonArray{QJsonObject{{QStringLiteral("event"), QStringLiteral("TRUNCATE")},
                                    {QStringLiteral("schema"), QStringLiteral("public")},
                                    {QStringLiteral("table"), QStringLiteral("accounts")}}}}};
        // Tries one join on a new channel and tells whether it failed within 5 seconds. The
        // channel is destroyed on return, so each call starts afresh.
        const auto joinRefused = [&] {
            std::unique_ptr<RealtimeChannel> channel =
                client->realtime().channel(QStringLiteral("refused"), refusedConfig);
            QSignalSpy failed(channel.get(), &RealtimeChannel::failed);
            channel->subscribe();
            return failed.wait(5000);
        };

        QVERIFY(joinRefused());
        QVERIFY(waitForAuthEvent(spy, AuthEvent::TokenRefreshed));
        // Two more refusals within the same sign-in, which must not lead to another renewal.
        QVERIFY(joinRefused());
        QVERIFY(joinRefused());
        // The absence of a signal cannot be waited for, so an unwanted renewal is given 300 ms to
        // show itself.
        QTest::qWait(300);
        QCOMPARE(events(spy), QList{AuthEvent::TokenRefreshed});

        // A new sign-in may renew once again.
        QVERIFY(std::holds_alternative<AuthResponse>(
            awaitResult(client->auth().signInWithPassword(email, QStringLiteral("secret-123")))));
        QVERIFY(joinRefused());
        // The full sequence shows that the new sign-in restored the allowance: one renewal before
        // it and one after.
        QTRY_COMPARE(events(spy), (QList{AuthEvent::TokenRefreshed, AuthEvent::SignedIn, AuthEvent::TokenRefreshed}));

        // The next start finds the backend's database replaced: the stored session's first
        // join, and then its renewal, are refused.
        client.reset();
        backend.restart([&] { QVERIFY(QFile::remove(backend.dataDir() + QStringLiteral("/pennyloft.sqlite3"))); });
        auto restarted = backend.client(&credentials);
        QSignalSpy restartedSpy(&restarted->auth(), &AuthClient::authStateChanged);
        // The restore relies on the stored entry and succeeds although the server no longer knows
        // the user.
        QCOMPARE(awaitFailure(restarted->restoreSession()), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, "The sign-in session could not be renewed and has ended");
        // Opening the stream triggers the join that is refused. The variable keeps the stream
        // alive while the test waits for the consequences.
        auto stream = restarted->streamTable(QStringLiteral("transactions"), {QStringLiteral("time")});
        QVERIFY(waitForAuthEvent(restartedSpy, AuthEvent::SignedOut));
        // No TokenRefreshed between the two: the renewal was tried and refused, not granted.
        QCOMPARE(events(restartedSpy), (QList{AuthEvent::InitialSession, AuthEvent::SignedOut}));
        QTRY_VERIFY(!credentials.entries().contains(sessionKey));
    }

    void offlineStartKeepsTheSession()
    {
        LocalBackend backend;
        MemoryCredentialStore credentials;
        auto first = backend.client(&credentials);
        signUpFresh(*first);
        first.reset();

        // A port where nothing listens stands for a machine without network.
        QTcpServer probe;
        // Listening briefly lets the system pick a free port. Its number is read before close(),
        // since afterwards the server reports 0.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();

        // An expired session makes a renewal due straight after the restore, which is what has to
        // fail harmlessly here.
        MemoryCredentialStore expired({{sessionKey, expiredCopy(credentials)}});
        BackendClient offline(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), backend.server().anonKey(),
                              &expired);
        QSignalSpy spy(&offline.auth(), &AuthClient::authStateChanged);
        // Registered before the restore, because the renewal it sets off in the background may log
        // the warning at any point from then on.
        QTest::ignoreMessage(QtWarningMsg, "The sign-in session could not be renewed now; trying again later");
        QCOMPARE(awaitFailure(offline.restoreSession()), std::nullopt);
        const auto renewal = awaitResult(offline.auth().refreshSession());
        QVERIFY(std::holds_alternative<AppError>(renewal));
        // This is what separates the case from a refusal: an unreachable server says nothing about
        // the session, so the client keeps it, whereas an answer that rejects the renewal ends it.
        QVERIFY(std::get<AppError>(renewal).isConnectionFailure());
        // InitialSession alone: the failed renewal produced neither a TokenRefreshed nor a
        // SignedOut.
        QCOMPARE(events(spy), QList{AuthEvent::InitialSession});
        QVERIFY(offline.auth().currentSession());
        // The entry must survive as well, so that a later start with a network can restore and
        // renew it.
        QVERIFY(expired.entries().contains(sessionKey));
    }
};

QTEST_GUILESS_MAIN(AuthIntegrationTest)
#include "tst_auth_integration.moc"
