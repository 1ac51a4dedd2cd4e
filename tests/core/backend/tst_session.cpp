/*
 * Checks how a sign-in session is timed, parsed, stored and restored, without any server. The
 * first cases call the renewal arithmetic and the conversions of Session directly with fixed
 * times. The last one puts a stored value into a memory credential store, lets an AuthClient
 * restore it and checks that the event, the current session and the transport's bearer token
 * agree.
 */
#include "core/backend/auth/auth_client.h"
#include "core/backend/transport.h"
#include "core/store/memory_credential_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class SessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The delay is the time left minus a minute, or half the time left when that is under two
    // minutes, and never negative. An hour gives 3600 - 60 = 3540 s, and 30 s gives 15 s.
    void schedulesRenewalBeforeExpiry_data()
    {
        QTest::addColumn<qint64>("msecsLeft");
        QTest::addColumn<std::chrono::milliseconds>("delay");

        QTest::newRow("an hour: a minute early") << qint64(3'600'000) << std::chrono::milliseconds(3540s);
        // The point where both rules meet: 120 - 60 and 120 / 2 are both 60 s.
        QTest::newRow("two minutes: at one") << qint64(120'000) << std::chrono::milliseconds(60s);
        QTest::newRow("under two minutes: halfway") << qint64(30'000) << std::chrono::milliseconds(15s);
        // Counted in milliseconds: a whole second here would renew after the token expired.
        QTest::newRow("a fraction of a second") << qint64(300) << std::chrono::milliseconds(150ms);
        QTest::newRow("expiring now: at once") << qint64(0) << std::chrono::milliseconds(0ms);
        QTest::newRow("expired: at once") << qint64(-600'000) << std::chrono::milliseconds(0ms);
    }

    void schedulesRenewalBeforeExpiry()
    {
        QFETCH(qint64, msecsLeft);
        QFETCH(std::chrono::milliseconds, delay);
        const qint64 expiresAt = 1'800'000'000;
        // The expiry is given in seconds and the current time in milliseconds, hence the factor of
        // 1000. Working back from a fixed expiry keeps the real clock out of the test.
        QCOMPARE(AuthClient::refreshDelay(expiresAt, expiresAt * 1000 - msecsLeft).count(), delay.count());
    }

    void readsTokenReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<qint64>("expiresAt");

        QTest::newRow("expires_in")
            << QByteArray(
                   R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"id":"u1","email":"a@b.c"}})")
            << true << qint64(1000 + 3600);
        // From expires_in alone the result would be 1000 + 3600 = 4600, so 5000 shows which field
        // was used.
        QTest::newRow("expires_at wins")
            << QByteArray(
                   R"({"access_token":"a","refresh_token":"r","expires_in":3600,"expires_at":5000,"user":{"id":"u1"}})")
            << true << qint64(5000);
        // A sign-up that still needs confirming is answered with the bare user and no tokens,
        // which is a valid reply but no session. The 0 in this row and the next is not compared.
        QTest::newRow("user awaiting confirmation")
            << QByteArray(R"({"id":"u1","email":"a@b.c","confirmation_sent_at":"2026-01-01T00:00:00Z"})") << false
            << qint64(0);
        // Tokens alone are not enough, since a session also needs the user's id.
        QTest::newRow("tokens without a user")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":60})") << false << qint64(0);
    }

    void readsTokenReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hasSession);
        QFETCH(qint64, expiresAt);

        // 1000 stands for the current time in seconds, from which expires_in is counted.
        const auto session = Session::fromTokenReply(QJsonDocument::fromJson(reply).object(), 1000);
        QCOMPARE(session.has_value(), hasSession);
        if (session) {
            QCOMPARE(session->expiresAt, expiresAt);
            QCOMPARE(session->userId, QStringLiteral("u1"));
        }
    }

    void storesOnlyTokensAndIdentity()
    {
        const Session session{QStringLiteral("access"), QStringLiteral("refresh"), 1234, QStringLiteral("u1"),
                              QStringLiteral("a@b.c")};
        const QJsonObject stored = session.toStored();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. Storing any
        // further field would fail here.
        QCOMPARE(stored.keys(),
                 (QStringList{QStringLiteral("access_token"), QStringLiteral("email"), QStringLiteral("expires_at"),
                              QStringLiteral("refresh_token"), QStringLiteral("user_id")}));
        QCOMPARE(Session::fromStored(stored), session);
    }

    void restoresWithoutNetwork_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("signedIn");

        // Expires an hour from now by the real clock, so the restore finds a token that is still
        // good and has nothing to renew.
        const Session session{QStringLiteral("access"), QStringLiteral("refresh"),
                              QDateTime::currentSecsSinceEpoch() + 3600, QStringLiteral("u1"), QStringLiteral("a@b.c")};
        QTest::newRow("valid") << QString::fromUtf8(QJsonDocument(session.toStored()).toJson()) << true;
        QTest::newRow("not JSON") << QStringLiteral("{broken") << false;
        // The other required fields are present, so the missing refresh token by itself must be
        // enough to reject the value.
        QTest::newRow("missing refresh token")
            << QStringLiteral("{\"access_token\":\"a\",\"user_id\":\"u\",\"expires_at\":9}") << false;
    }

    void restoresWithoutNetwork()
    {
        QFETCH(QString, stored);
        QFETCH(bool, signedIn);

        // The key must be the one AuthClient reads; under another name even the valid row would
        // start signed out.
        MemoryCredentialStore credentials({{QStringLiteral("pennyloft_session"), stored}});
        // Nothing listens there: any request the restore made would fail.
        Transport transport(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("publishable"));
        AuthClient auth(&transport, &credentials);
        QSignalSpy events(&auth, &AuthClient::authStateChanged);
        // Must be registered before the restore emits the warning. It also makes the row fail if
        // the warning does not come.
        if (!signedIn)
            QTest::ignoreMessage(QtWarningMsg, "The stored sign-in session cannot be read; starting signed out");

        QCoro::waitFor(auth.restoreSession());

        // Listeners get one InitialSession event whether or not a session was found, so they can
        // rely on it to learn the starting state.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AuthEvent>(), AuthEvent::InitialSession);
        QCOMPARE(auth.currentSession().has_value(), signedIn);
        QCOMPARE(auth.currentUserId(), signedIn ? QStringLiteral("u1") : QString());
        // Without a session, requests fall back to the publishable key as their bearer token.
        QCOMPARE(transport.bearerToken(), signedIn ? QStringLiteral("access") : QStringLiteral("publishable"));
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
