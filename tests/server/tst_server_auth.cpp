/*
 * Drives a running server over HTTP to test accounts, sessions, access tokens, the API key gateway
 * and the signing secret. Each test makes its own ServerTestFixture, so users and sessions never
 * leak from one test to the next. The usual path is to sign up or sign in, take the Session from
 * the answer, and send its access token or refresh token back to see what is accepted. Tests about
 * time hand the server a ManualClock and move it, so nothing waits. The paired _data functions
 * supply the rows for the table-driven tests.
 */
#include "server_test_fixture.h"

#include <QFileInfo>
#include <QTest>
#include <QUuid>

namespace {

// Sign-up and sign-in take the same body, so one helper serves both. A null QString goes out as an
// empty JSON string, which leaves the key present but without text.
QByteArray credentials(const QString &email, const QString &password)
{
    return json({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
}

const QString SignUp = QStringLiteral("/auth/v1/signup");
const QString SignIn = QStringLiteral("/auth/v1/token?grant_type=password");
const QString Refresh = QStringLiteral("/auth/v1/token?grant_type=refresh_token");

QByteArray refreshBody(const QString &token)
{
    return json({{QStringLiteral("refresh_token"), token}});
}

// A clock the test moves by hand.
struct ManualClock
{
    // The start is fixed, so a test's outcome does not depend on when it runs.
    QDateTime now = QDateTime(QDate(2025, 3, 7), QTime(21, 5));
    ServerClock function()
    {
        // The function holds a pointer to this clock rather than a copy of the time, so later
        // changes to now reach the server. The clock must therefore stay where it is and outlive
        // the server, which is why tests declare it before the fixture.
        return [this] { return now; };
    }
};

} // namespace

class ServerAuthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signUpSignInRefreshAndSignOut()
    {
        ServerTestFixture fixture;
        const HttpResult signedUp =
            fixture.send("POST", SignUp, credentials(QStringLiteral(" Ada@Example.com "), QStringLiteral("secret-1")));
        // The address was sent with blanks around it and capitals in it; the checks below expect
        // it trimmed and in lower case.
        QCOMPARE(signedUp.status, 200);
        const QJsonObject body = signedUp.object();
        QCOMPARE(body.value("token_type").toString(), QStringLiteral("bearer"));
        // No lifetime was set in the options, so this is the default: 3600 seconds.
        QCOMPARE(body.value("expires_in").toInt(), 3600);
        const QJsonObject user = body.value("user").toObject();
        QCOMPARE(user.value("email").toString(), QStringLiteral("ada@example.com"));
        // QUuid::fromString gives a null id for text that is not a UUID, so this checks the form
        // of the id as well as its presence.
        QVERIFY(!QUuid::fromString(user.value("id").toString()).isNull());

        // The access token carries what the realtime layer and the tables rely on.
        const std::optional<AccessClaims> claims =
            fixture.server().accessTokenVerifier()(body.value("access_token").toString());
        // The verifier returns an empty optional for a token it refuses, so this has to pass
        // before the claims are read.
        QVERIFY(claims);
        QCOMPARE(claims->userId, user.value("id").toString());
        QCOMPARE(claims->role, QStringLiteral("authenticated"));
        QCOMPARE(claims->email, QStringLiteral("ada@example.com"));
        // The expiry is told twice, in the answer and inside the token, and the two must agree.
        QCOMPARE(claims->expiresAt, qint64(body.value("expires_at").toInteger()));

        // Sign-in ignores the case of the address.
        const HttpResult signedIn =
            fixture.send("POST", SignIn, credentials(QStringLiteral("ADA@example.com"), QStringLiteral("secret-1")));
        QCOMPARE(signedIn.status, 200);
        const ServerTestFixture::Session session = fixture.sessionFrom(signedIn);
        // A second sign-in opens another session for the same user; it does not make a new user.
        QCOMPARE(session.userId, user.value("id").toString());

        const HttpResult me = fixture.send("GET", QStringLiteral("/auth/v1/user"), {}, session.accessToken);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.object().value("id").toString(), session.userId);

        // Refresh tokens rotate: the new one works once, the old one never again.
        const HttpResult refreshed = fixture.send("POST", Refresh, refreshBody(session.refreshToken));
        QCOMPARE(refreshed.status, 200);
        const ServerTestFixture::Session renewed = fixture.sessionFrom(refreshed);
        // From here on the session is carried by renewed. The token in session has been spent by
        // the refresh.
        QVERIFY(renewed.refreshToken != session.refreshToken);
        QCOMPARE(renewed.userId, session.userId);

        const HttpResult logout =
            fixture.send("POST", QStringLiteral("/auth/v1/logout?scope=local"), {}, renewed.accessToken);
        // With scope=local the sign-out ends just the session that the access token belongs to.
        // Success has no body, hence 204.
        QCOMPARE(logout.status, 204);
        const HttpResult afterLogout = fixture.send("POST", Refresh, refreshBody(renewed.refreshToken));
        QCOMPARE(afterLogout.status, 400);
        // This token was never used, so the error is that it is not found. A token that was
        // already exchanged gets refresh_token_already_used, as the next test shows.
        QCOMPARE(afterLogout.object().value("error_code").toString(), QStringLiteral("refresh_token_not_found"));
        // The access token has not expired yet and its signature is still good. It is refused
        // because its session is gone, so this route looks at more than the token itself.
        QCOMPARE(fixture.send("GET", QStringLiteral("/auth/v1/user"), {}, renewed.accessToken).status, 403);

        // The first session (from sign-up) is still alive after a local sign-out of the other.
        const HttpResult first = fixture.send("POST", Refresh, refreshBody(fixture.sessionFrom(signedUp).refreshToken));
        QCOMPARE(first.status, 200);
    }

    void reusedRefreshTokenEndsTheSession()
    {
        ServerTestFixture fixture;
        const ServerTestFixture::Session session = fixture.signUp(QStringLiteral("ada@example.com"));
        // The first use is legitimate and spends the token. It also yields the successor that is
        // tried at the end.
        const HttpResult refreshed = fixture.send("POST", Refresh, refreshBody(session.refreshToken));
        QCOMPARE(refreshed.status, 200);

        const HttpResult reused = fixture.send("POST", Refresh, refreshBody(session.refreshToken));
        QCOMPARE(reused.status, 400);
        // The server still recognises a spent token, so it can tell a replay from a token it does
        // not know.
        QCOMPARE(reused.object().value("error_code").toString(), QStringLiteral("refresh_token_already_used"));
        QCOMPARE(reused.object().value("msg").toString(), QStringLiteral("Invalid Refresh Token: Already Used"));

        // Whoever replayed the old token cannot keep the session going with the new one either.
        const HttpResult successor =
            fixture.send("POST", Refresh, refreshBody(fixture.sessionFrom(refreshed).refreshToken));
        QCOMPARE(successor.status, 400);
    }

    void globalSignOutEndsEverySession()
    {
        ServerTestFixture fixture;
        const ServerTestFixture::Session first = fixture.signUp(QStringLiteral("ada@example.com"));
        // This relies on the fixture's signUp using the password secret-1, as the other sign-ins
        // in these tests do.
        const ServerTestFixture::Session second = fixture.sessionFrom(
            fixture.send("POST", SignIn, credentials(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"))));
        // The second session makes the call, so the refusal of the first one's refresh token below
        // shows that the sign-out reached beyond the caller.
        QCOMPARE(fixture.send("POST", QStringLiteral("/auth/v1/logout?scope=global"), {}, second.accessToken).status,
                 204);
        QCOMPARE(fixture.send("POST", Refresh, refreshBody(first.refreshToken)).status, 400);
        QCOMPARE(fixture.send("POST", Refresh, refreshBody(second.refreshToken)).status, 400);
    }

    void refusesBadSignUps_data()
    {
        // The names and types here must match the QFETCH calls in refusesBadSignUps, which look
        // the values up by column name.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("message");

        // The password differs from the one the address was registered with, and only the case of
        // the address differs. The refusal therefore rests on the address alone, compared without
        // regard to case.
        QTest::newRow("taken address, other case")
            << credentials(QStringLiteral("TAKEN@example.com"), QStringLiteral("secret-2")) << 422
            << "user_already_exists"
            << "User already registered";
        // Five characters, one short of the six that the message asks for.
        QTest::newRow("short password") << credentials(QStringLiteral("new@example.com"), QStringLiteral("12345"))
                                        << 422 << "weak_password"
                                        << "Password should be at least 6 characters.";
        QTest::newRow("address without @")
            << credentials(QStringLiteral("new.example.com"), QStringLiteral("secret-1")) << 400 << "validation_failed"
            << "Unable to validate email address: invalid format";
        QTest::newRow("address with blank")
            << credentials(QStringLiteral("new user@example.com"), QStringLiteral("secret-1")) << 400
            << "validation_failed"
            << "Unable to validate email address: invalid format";
        // The body still has an email key, with empty text. It gets its own message instead of the
        // one for a badly formed address.
        QTest::newRow("no address") << credentials(QString(), QStringLiteral("secret-1")) << 400 << "validation_failed"
                                    << "To signup, please provide your email";
        QTest::newRow("no password") << credentials(QStringLiteral("new@example.com"), QString()) << 400
                                     << "validation_failed"
                                     << "Signup requires a valid password";
        // Form encoding instead of JSON, so the request fails before any field can be looked at.
        QTest::newRow("not JSON") << QByteArray("email=a") << 400 << "bad_json"
                                  << "Could not parse request body as JSON";
    }
    void refusesBadSignUps()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        QFETCH(QString, message);

        ServerTestFixture fixture;
        // Only the row with the taken address needs this user. For the others it is harmless,
        // since their addresses differ.
        fixture.signUp(QStringLiteral("taken@example.com"));
        const HttpResult result = fixture.send("POST", SignUp, body);
        QCOMPARE(result.status, status);
        // Errors of the auth routes repeat the HTTP status as a number in code and put the name of
        // the error in error_code. The REST routes put a text in code instead.
        QCOMPARE(result.object().value("code").toInt(), status);
        QCOMPARE(result.object().value("error_code").toString(), errorCode);
        QCOMPARE(result.object().value("msg").toString(), message);
    }

    void wrongPasswordAndUnknownAddressLookTheSame()
    {
        ServerTestFixture fixture;
        fixture.signUp(QStringLiteral("ada@example.com"));
        const HttpResult wrongPassword =
            fixture.send("POST", SignIn, credentials(QStringLiteral("ada@example.com"), QStringLiteral("secret-2")));
        const HttpResult unknown =
            fixture.send("POST", SignIn, credentials(QStringLiteral("bob@example.com"), QStringLiteral("secret-1")));
        QCOMPARE(wrongPassword.status, 400);
        // The whole bodies are compared, so no field may reveal whether the address is registered.
        QCOMPARE(wrongPassword.body, unknown.body);
        QCOMPARE(wrongPassword.object().value("error_code").toString(), QStringLiteral("invalid_credentials"));
        QCOMPARE(wrongPassword.object().value("msg").toString(), QStringLiteral("Invalid login credentials"));
    }

    void confirmationModeGivesNoSession()
    {
        LocalServerOptions options;
        // The one option that differs from the other tests; without it a sign-up answers with
        // tokens straight away.
        options.requireEmailConfirmation = true;
        ServerTestFixture fixture(options);
        const HttpResult signedUp =
            fixture.send("POST", SignUp, credentials(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
        QCOMPARE(signedUp.status, 200);
        QVERIFY(!signedUp.object().contains("access_token"));
        // The answer is the user itself, so email stands at the top level and not inside a user
        // object as it does when a session is given.
        QCOMPARE(signedUp.object().value("email").toString(), QStringLiteral("ada@example.com"));

        const HttpResult signIn =
            fixture.send("POST", SignIn, credentials(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
        // The password is right, yet sign-in stays closed until the address is confirmed. The
        // error code differs from the one for a wrong password.
        QCOMPARE(signIn.status, 400);
        QCOMPARE(signIn.object().value("error_code").toString(), QStringLiteral("email_not_confirmed"));
    }

    void repeatedFailuresSlowDownOneAddress()
    {
        ManualClock clock;
        LocalServerOptions options;
        // Three failures within 60 seconds close an address. The steps below run at 0, 30 and 61
        // seconds on the manual clock, counted from the first sign-in.
        options.signInAttemptLimit = 3;
        options.signInAttemptWindowSeconds = 60;
        options.clock = clock.function();
        ServerTestFixture fixture(options);
        fixture.signUp(QStringLiteral("ada@example.com"));
        // Bob is there to show that Ada's failures do not count against another address.
        fixture.signUp(QStringLiteral("bob@example.com"));
        const auto signIn = [&](const QString &email, const QString &password) {
            return fixture.send("POST", SignIn, credentials(email, password)).status;
        };

        // A success clears the record: two failures, a success, two failures stay below the limit.
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong-1")), 400);
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong-1")), 400);
        // This success wipes the two failures before it. Without that, the next wrong password
        // would be the third and the one after it would get 429 instead of 400.
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")), 200);
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong-1")), 400);
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong-1")), 400);
        clock.now = clock.now.addSecs(30);
        // The third failure in the window is still answered as a wrong password. The limit shows
        // from the following attempt on.
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("wrong-1")), 400);

        // Now even the right password is refused, for this address only.
        const HttpResult blocked =
            fixture.send("POST", SignIn, credentials(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
        QCOMPARE(blocked.status, 429);
        QCOMPARE(blocked.object().value("error_code").toString(), QStringLiteral("over_request_rate_limit"));
        QCOMPARE(signIn(QStringLiteral("bob@example.com"), QStringLiteral("secret-1")), 200);

        // Once the two oldest failures leave the window, one attempt is allowed again.
        clock.now = clock.now.addSecs(31);
        // The clock is at 61 seconds. The two failures from second 0 are older than the 60 second
        // window, while the one from second 30 still counts, so one of three is used and the
        // password is checked again.
        QCOMPARE(signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")), 200);
    }

    void gatewayRequiresThePublishableKey_data()
    {
        // The path and key vary by row; the test sends a valid user token with all of them, so a
        // 401 is about the key.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("apiKey"); // "user" stands for a user's access token
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("auth without key") << "/auth/v1/user" << QByteArray() << 401 << "No API key found in request";
        QTest::newRow("rest without key")
            << "/rest/v1/accounts" << QByteArray() << 401 << "No API key found in request";
        QTest::newRow("made-up key") << "/rest/v1/accounts" << QByteArray("not-a-key") << 401 << "Invalid API key";
        // A token this server signed itself is still not an API key: being signed in does not
        // replace the key.
        QTest::newRow("user token as key") << "/rest/v1/accounts" << QByteArray("user") << 401 << "Invalid API key";
        // The key is valid here, so the 404 is about the path. Without a valid key the known paths
        // above answer 401.
        QTest::newRow("unknown path") << "/storage/v1/object" << QByteArray("anon") << 404
                                      << "no Route matched with those values";
    }
    void gatewayRequiresThePublishableKey()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, apiKey);
        QFETCH(int, status);
        QFETCH(QString, message);

        ServerTestFixture fixture;
        const ServerTestFixture::Session session = fixture.signUp(QStringLiteral("ada@example.com"));
        // Tokens and the anon key exist only once a server runs, which is after the rows were
        // made. The rows therefore carry a placeholder word that is swapped here; other values are
        // sent as they are.
        if (apiKey == "user")
            apiKey = session.accessToken.toLatin1();
        else if (apiKey == "anon")
            apiKey = fixture.server().anonKey().toLatin1();
        // The other tests name no key and still get through, so send adds one by default. The
        // explicit header takes its place.
        const HttpResult result = fixture.send("GET", path, {}, session.accessToken, {{"apikey", apiKey}});
        QCOMPARE(result.status, status);
        // Gateway errors carry their text in message, unlike the auth routes, which use msg.
        QCOMPARE(result.object().value("message").toString(), message);
    }

    void keyInQueryIsAccepted()
    {
        ServerTestFixture fixture;
        // The empty header keeps the fixture's usual key out of the request, so the query
        // parameter is the only key the server sees.
        const HttpResult result = fixture.send(
            "GET", QStringLiteral("/rest/v1/accounts?apikey=") + fixture.server().anonKey(), {}, {}, {{"apikey", {}}});
        QCOMPARE(result.status, 200);
        // No user token is sent either. The request passes the gateway and reads an empty list
        // instead of getting an error.
        QCOMPARE(result.body, QByteArray("[]"));
    }

    void expiredTokensAreRefused()
    {
        ManualClock clock;
        LocalServerOptions options;
        options.accessTokenLifetimeSeconds = 60;
        options.clock = clock.function();
        ServerTestFixture fixture(options);
        const ServerTestFixture::Session session = fixture.signUp(QStringLiteral("ada@example.com"));
        // Shows that the token works before the clock moves, so the refusals below can only come
        // from its age.
        QCOMPARE(fixture.send("GET", QStringLiteral("/rest/v1/accounts"), {}, session.accessToken).status, 200);

        // One second past the 60 second lifetime.
        clock.now = clock.now.addSecs(61);
        const HttpResult rest = fixture.send("GET", QStringLiteral("/rest/v1/accounts"), {}, session.accessToken);
        QCOMPARE(rest.status, 401);
        // The two layers report the same stale token differently: the REST routes with 401 and
        // PGRST303, the auth routes with 403 and bad_jwt.
        QCOMPARE(rest.object().value("code").toString(), QStringLiteral("PGRST303"));
        const HttpResult user = fixture.send("GET", QStringLiteral("/auth/v1/user"), {}, session.accessToken);
        QCOMPARE(user.status, 403);
        QCOMPARE(user.object().value("error_code").toString(), QStringLiteral("bad_jwt"));
        // The verifier follows the server's clock too, so whoever uses it sees the token expire at
        // the same moment.
        QVERIFY(!fixture.server().accessTokenVerifier()(session.accessToken));

        // The refresh token still renews the session.
        const HttpResult refreshed = fixture.send("POST", Refresh, refreshBody(session.refreshToken));
        // The access token's lifetime does not bind the refresh token, which is still good after
        // 61 seconds.
        QCOMPARE(refreshed.status, 200);
        QVERIFY(fixture.server().accessTokenVerifier()(fixture.sessionFrom(refreshed).accessToken));
    }

    void forgedTokensAreRefused_data()
    {
        QTest::addColumn<QString>("forgery");
        // The names are plain words because the forgeries are built from real tokens, and those
        // exist only when the test runs.
        QTest::newRow("claims of another user, old signature") << "swap-payload";
        QTest::newRow("algorithm none, no signature") << "alg-none";
        QTest::newRow("truncated signature") << "truncate";
        QTest::newRow("not a token") << "garbage";
    }
    void forgedTokensAreRefused()
    {
        QFETCH(QString, forgery);
        ServerTestFixture fixture;
        const ServerTestFixture::Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const ServerTestFixture::Session bob = fixture.signUp(QStringLiteral("bob@example.com"));
        // Gives Bob a row, so a forged token that passed as his would have something to read.
        fixture.insert(bob, QStringLiteral("accounts"),
                       {{"name", "Bob's card"},
                        {"type", "default"},
                        {"balance", 1},
                        {"created_time", "2025-03-07T21:05:00"},
                        {"updated_time", "2025-03-07T21:05:00"}});

        // A signed token has three parts with dots between them: header, payload and signature.
        // Swapping parts between two real tokens gives a forgery in which each part is well
        // formed.
        const QStringList adaParts = ada.accessToken.split(QLatin1Char('.'));
        const QStringList bobParts = bob.accessToken.split(QLatin1Char('.'));
        QString token;
        // Ada's header and signature go around Bob's payload. The second forgery claims that no
        // signature is needed and leaves that part empty, keeping the last dot. The third cuts
        // three characters off Bob's signature, and the last has two parts instead of three.
        if (forgery == QStringLiteral("swap-payload"))
            token = adaParts[0] + QLatin1Char('.') + bobParts[1] + QLatin1Char('.') + adaParts[2];
        else if (forgery == QStringLiteral("alg-none"))
            token = QString::fromLatin1(QByteArray(R"({"alg":"none","typ":"JWT"})")
                                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                QLatin1Char('.') + bobParts[1] + QLatin1Char('.');
        else if (forgery == QStringLiteral("truncate"))
            token = bob.accessToken.chopped(3);
        else
            token = QStringLiteral("abc.def");

        const HttpResult rest = fixture.send("GET", QStringLiteral("/rest/v1/accounts"), {}, token);
        QCOMPARE(rest.status, 401);
        // PGRST301 marks a token that cannot be verified. One that is genuine but too old gets
        // PGRST303.
        QCOMPARE(rest.object().value("code").toString(), QStringLiteral("PGRST301"));
        // The same forgery is put to all three places that read tokens: the REST routes, the
        // verifier and the auth routes.
        QVERIFY(!fixture.server().accessTokenVerifier()(token));
        QCOMPARE(fixture.send("GET", QStringLiteral("/auth/v1/user"), {}, token).status, 403);
    }

    void secretIsPrivateAndSurvivesRestarts()
    {
        ServerTestFixture fixture;
        const ServerTestFixture::Session session = fixture.signUp(QStringLiteral("ada@example.com"));
        const QString anonKey = fixture.server().anonKey();

        const QFileInfo secret(fixture.dataDir() + QStringLiteral("/data/jwt_secret"));
        QVERIFY(secret.exists());
        // The mask drops the owner's bits and keeps read and write for group and others. An empty
        // result means that neither of them has access.
        QCOMPARE(
            secret.permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());

        // Everything taken before this line must still hold afterwards. A newly made secret would
        // change the anon key and void the tokens already handed out.
        fixture.restart();
        QCOMPARE(fixture.server().anonKey(), anonKey);
        QCOMPARE(fixture.send("GET", QStringLiteral("/auth/v1/user"), {}, session.accessToken).status, 200);
        // Renewing needs the stored session as well as the secret, so this shows that sessions
        // outlive the restart too.
        QCOMPARE(fixture.send("POST", Refresh, refreshBody(session.refreshToken)).status, 200);
    }
};

// The tests need an event loop for their network traffic but no display, so the main function
// without a GUI is enough.
QTEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_server_auth.moc"
