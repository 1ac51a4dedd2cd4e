// PUT /auth/v1/user as supabase-js's updateUser sends it: a new password, a new e-mail address
// and the user's own metadata; and a database from before these columns existed.

#include "server_test_fixture.h"

#include <QDir>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

namespace {

using Session = ServerTestFixture::Session;

const QString SignIn = QStringLiteral("/auth/v1/token?grant_type=password");
const QString Refresh = QStringLiteral("/auth/v1/token?grant_type=refresh_token");
const QString User = QStringLiteral("/auth/v1/user");

// The JSON body that sign-up and password sign-in both take.
QByteArray credentials(const QString &email, const QString &password)
{
    return json({{"email", email}, {"password", password}});
}

} // namespace

class UserUpdateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two sessions of one account, with the password changed from the first. The old password must
    // then fail at sign-in and the new one pass, while the refresh tokens show which session
    // survived.
    void newPasswordServesTheNextSignInAndKeepsThisSession()
    {
        ServerTestFixture fixture;
        const Session laptop = fixture.signUp(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        // A second sign-in with the same credentials gives a session with its own refresh token,
        // so the two can be told apart after the change.
        const Session phone =
            fixture.sessionFrom(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-1")));

        const HttpResult changed = fixture.send("PUT", User, json({{"password", "secret-2"}}), laptop.accessToken);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.object().value("email").toString(), QStringLiteral("ada@example.com"));

        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-1")).status, 400);
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-2")).status, 200);
        // This session goes on; the other one ended with the old password.
        QCOMPARE(fixture.send("GET", User, {}, laptop.accessToken).status, 200);
        QCOMPARE(fixture.send("POST", Refresh, json({{"refresh_token", laptop.refreshToken}})).status, 200);
        // The phone's session is tested by its refresh token; nothing is asserted here about the
        // access token it was already given.
        const HttpResult other = fixture.send("POST", Refresh, json({{"refresh_token", phone.refreshToken}}));
        QCOMPARE(other.status, 400);
        QCOMPARE(other.object().value("error_code").toString(), QStringLiteral("refresh_token_not_found"));
    }

    // Changes metadata first and then address and metadata in one request, to show that metadata
    // is merged key by key and the address is normalized before it is stored.
    void newAddressAndMetadata()
    {
        ServerTestFixture fixture;
        // The sign-ins at the end send secret-1, so this relies on that being the password signUp
        // uses when none is passed.
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        QCOMPARE(
            fixture
                .send("PUT", User, json({{"data", QJsonObject{{"theme", "dark"}, {"nick", "Ada"}}}}), ada.accessToken)
                .status,
            200);

        const HttpResult changed = fixture.send(
            "PUT", User, json({{"email", " Ada.L@Example.com "}, {"data", QJsonObject{{"nick", QJsonValue::Null}}}}),
            ada.accessToken);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.object().value("email").toString(), QStringLiteral("ada.l@example.com"));
        QCOMPARE(changed.object().value("user_metadata").toObject(), QJsonObject({{"theme", "dark"}}));
        // Read back with a separate request, so that the stored data is checked and not just the
        // answer to the PUT.
        QCOMPARE(fixture.send("GET", User, {}, ada.accessToken).object().value("user_metadata").toObject(),
                 QJsonObject({{"theme", "dark"}}));
        // The new address takes over at once for sign-in, with the password unchanged, and the old
        // one no longer works.
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada.l@example.com", "secret-1")).status, 200);
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-1")).status, 400);
    }

    // With confirmation required, a change of address is only noted: the PUT succeeds, but the
    // account keeps its old address and the new one is reported as pending.
    void newAddressWaitsForConfirmationWhenAsked()
    {
        LocalServerOptions options;
        options.requireEmailConfirmation = true;
        ServerTestFixture fixture(options);
        fixture.send("POST", QStringLiteral("/auth/v1/signup"), credentials("ada@example.com", "secret-1"));
        // Confirm by hand, as an administrator would, so that the user can sign in.
        {
            // The connection has a name of its own, so it does not replace the default one. The
            // block makes sure that db and query are destroyed before removeDatabase, which
            // otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("confirm"));
            db.setDatabaseName(fixture.dataDir() + QStringLiteral("/data/pennyloft.sqlite3"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // No WHERE is needed, as ada is the only user this test has signed up.
            QVERIFY2(query.exec(QStringLiteral("UPDATE auth_users SET email_confirmed_at = '2025-03-07T00:00:00Z'")),
                     qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("confirm"));
        const Session ada =
            fixture.sessionFrom(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-1")));

        const HttpResult changed = fixture.send("PUT", User, json({{"email", "new@example.com"}}), ada.accessToken);
        QCOMPARE(changed.status, 200);
        // email still shows the old address; new_email and the time of sending are what tell the
        // client that a change is waiting.
        QCOMPARE(changed.object().value("email").toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(changed.object().value("new_email").toString(), QStringLiteral("new@example.com"));
        QVERIFY(!changed.object().value("email_change_sent_at").toString().isEmpty());
    }

    // Each row is one request body, whether it goes out with ada's token, and the status and error
    // code expected. Apart from the row without a token, it is the body that causes the refusal.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");

        // The password itself would be accepted, so the missing token is the only reason to
        // refuse.
        QTest::newRow("no token") << json({{"password", "secret-2"}}) << false << 401 << "no_authorization";
        // Five characters are too few; the eight of secret-2 pass in the test above.
        QTest::newRow("short password") << json({{"password", "12345"}}) << true << 422 << "weak_password";
        // Must match the password ada signs up with in refusals().
        QTest::newRow("same password") << json({{"password", "secret-1"}}) << true << 422 << "same_password";
        QTest::newRow("malformed address") << json({{"email", "not an address"}}) << true << 400 << "validation_failed";
        // Depends on refusals() signing bob up before the request is sent.
        QTest::newRow("address of another user")
            << json({{"email", "bob@example.com"}}) << true << 422 << "email_exists";
        QTest::newRow("data not an object") << json({{"data", "x"}}) << true << 400 << "validation_failed";
        QTest::newRow("phone") << json({{"phone", "+8613800000000"}}) << true << 422 << "phone_provider_disabled";
        QTest::newRow("not JSON") << QByteArray("password=x") << true << 400 << "bad_json";
    }
    void refusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, errorCode);

        ServerTestFixture fixture;
        // The password is spelled out because the "same password" row and the final sign-in both
        // depend on it.
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        fixture.signUp(QStringLiteral("bob@example.com"));
        const HttpResult result = fixture.send("PUT", User, body, signedIn ? ada.accessToken : QString());
        QCOMPARE(result.status, status);
        QCOMPARE(result.object().value("error_code").toString(), errorCode);
        // Nothing changed.
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com", "secret-1")).status, 200);
    }

    // Builds a database by hand whose auth_users table has no metadata column, then starts a
    // server on it. Sign-in must work for the existing user, and metadata must be writable
    // afterwards.
    void databaseFromBeforeTheMetadataColumnsOpens()
    {
        // Declared before the server, so it is destroyed after it and the folder is removed only
        // once the server is gone.
        QTemporaryDir dir;
        const QString dataDir = dir.filePath(QStringLiteral("data"));
        // SQLite creates a missing database file but not a missing folder.
        QVERIFY(QDir().mkpath(dataDir));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(dataDir + QStringLiteral("/pennyloft.sqlite3"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(
                QStringLiteral("CREATE TABLE auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
                               "password_hash TEXT NOT NULL, email_confirmed_at TEXT, created_at TEXT NOT NULL, "
                               "updated_at TEXT NOT NULL, last_sign_in_at TEXT) STRICT")));
            // libsodium has to be initialized before it hashes; it returns 0 the first time, 1
            // when that was already done and -1 on failure.
            QVERIFY(sodium_init() >= 0);
            char hash[crypto_pwhash_STRBYTES];
            // 8 is the length of "secret-1" without its terminating zero. The result is a
            // zero-terminated ASCII string that carries its own salt and cost settings, so it can
            // be stored as text.
            QVERIFY(crypto_pwhash_str(hash, "secret-1", 8, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                      crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0);
            // The values go by position and must follow the column order of the CREATE TABLE
            // above. The fourth, email_confirmed_at, is set, so the user counts as confirmed; only
            // the hash is bound.
            QVERIFY(
                query.prepare(QStringLiteral("INSERT INTO auth_users VALUES ('6f1c9c1e-0000-4000-8000-000000000001', "
                                             "'ada@example.com', ?, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z', "
                                             "'2025-01-01T00:00:00Z', NULL)")));
            query.addBindValue(QString::fromLatin1(hash));
            QVERIFY(query.exec());
        }
        // Only after the block, when db and query no longer hold the connection; the file is then
        // closed before the server opens it.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        LocalServerOptions options;
        options.dataDir = dataDir;
        // Port 0 lets the system pick a free one, so the address is known only after start() and
        // is read from server.url().
        options.port = 0;
        LocalServer server(options);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QNetworkAccessManager network;
        // Sends one request, waits for it in a nested event loop and returns the JSON object of
        // the answer. An answer that is no JSON object comes back as an empty object, so a failed
        // sign-in shows up as an empty token below.
        const auto call = [&](const QByteArray &method, const QString &path, const QByteArray &body,
                              const QString &token) {
            QNetworkRequest request(QUrl(server.url().toString() + path));
            request.setRawHeader("apikey", server.anonKey().toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            if (!token.isEmpty())
                request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            QNetworkReply *reply = network.sendCustomRequest(request, method, body);
            // Created before the event loop runs again, so the signal cannot be missed.
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(15000);
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return answer;
        };
        const QJsonObject session = call("POST", SignIn, credentials("ada@example.com", "secret-1"), {});
        const QString token = session.value("access_token").toString();
        QVERIFY(!token.isEmpty());
        // A user stored without metadata must be shown with an empty object.
        QCOMPARE(session.value("user").toObject().value("user_metadata").toObject(), QJsonObject());
        const QJsonObject updated = call("PUT", User, json({{"data", QJsonObject{{"theme", "dark"}}}}), token);
        QCOMPARE(updated.value("user_metadata").toObject(), QJsonObject({{"theme", "dark"}}));
    }
};

QTEST_GUILESS_MAIN(UserUpdateTest)
#include "tst_user_update.moc"
