// What a client on the same machine cannot do to the server: store a number PostgreSQL would
// refuse, or text it could not hold; make it check passwords without end, from one address or
// all at once.

#include "sample_rows.h"
#include "server_test_fixture.h"

#include <QNetworkReply>
#include <QTest>

namespace {

using Session = ServerTestFixture::Session;
using namespace SampleRows;

const QString SignIn = QStringLiteral("/auth/v1/token?grant_type=password");
const QString SignUp = QStringLiteral("/auth/v1/signup");

QByteArray credentials(const QString &email, const QString &password = QStringLiteral("secret-1"))
{
    return json({{"email", email}, {"password", password}});
}

} // namespace

class ServerLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overflowingBalanceIsRefusedAndNothingStored()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const qint64 id = idOf(fixture.insert(ada, "accounts", account("cash", 0)));
        const QByteArray delta = QByteArrayLiteral(R"({"account_id":)") + QByteArray::number(id) + R"(,"delta":1e308})";

        QCOMPARE(fixture.send("POST", "/rest/v1/rpc/adjust_account_balance", delta, ada.accessToken).status, 204);
        const HttpResult overflow = fixture.send("POST", "/rest/v1/rpc/adjust_account_balance", delta, ada.accessToken);
        QCOMPARE(overflow.status, 400);
        QCOMPARE(overflow.object().value("code").toString(), QStringLiteral("22003"));
        // The row still reads as a number, the one before the refused change.
        const QJsonArray rows = fixture.rows(ada, "accounts");
        QCOMPARE(rows.at(0).toObject().value("balance").toDouble(), 1e308);

        // A number past a double's range does not parse as JSON at all.
        const HttpResult literal = fixture.send("PATCH", QStringLiteral("/rest/v1/accounts?id=eq.%1").arg(id),
                                                R"({"balance":1e400})", ada.accessToken);
        QCOMPARE(literal.status, 400);
        QCOMPARE(literal.object().value("code").toString(), QStringLiteral("PGRST102"));
    }

    void textPostgresCannotHoldIsRefused_data()
    {
        QTest::addColumn<QByteArray>("name"); // the JSON text of the account's name
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored"); // the name read back, for what is accepted

        QTest::newRow("NUL escape") << QByteArray(R"("a\u0000b")") << 400 << "22P05"
                                    << "";
        QTest::newRow("lone high surrogate") << QByteArray(R"("x\ud800y")") << 400 << "PGRST102"
                                             << "";
        QTest::newRow("lone low surrogate") << QByteArray(R"("x\udc00")") << 400 << "PGRST102"
                                            << "";
        QTest::newRow("high surrogate before a letter") << QByteArray(R"("\ud800\u0041")") << 400 << "PGRST102"
                                                        << "";
        QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00 ok")") << 201 << "" << QStringLiteral("😀 ok");
        QTest::newRow("surrogate in a key") << QByteArray(R"("a", "\udc00": 1)") << 400 << "PGRST102"
                                            << "";
    }
    void textPostgresCannotHoldIsRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, stored);

        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const QByteArray body = R"({"name":)" + name +
            R"(,"type":"cash","balance":1,"created_time":"2026-08-01T09:00:00","updated_time":"2026-08-01T09:00:00"})";
        const HttpResult result = fixture.send("POST", "/rest/v1/accounts", body, ada.accessToken);
        QCOMPARE(result.status, status);
        QCOMPARE(result.object().value("code").toString(), code);
        const QJsonArray rows = fixture.rows(ada, "accounts");
        QCOMPARE(rows.size(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty())
            QCOMPARE(rows.at(0).toObject().value("name").toString(), stored);
    }

    void passwordChecksFromOneAddressAreLimited()
    {
        QDateTime now(QDate(2026, 8, 15), QTime(9, 0));
        LocalServerOptions options;
        options.signInAddressLimit = 3;
        options.signInAddressWindowSeconds = 60;
        options.clock = [&now] { return now; };
        ServerTestFixture fixture(options);

        // Every password check counts, whatever the e-mail: a sign-up and two wrong sign-ins.
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        QCOMPARE(fixture.send("POST", SignIn, credentials("x1@example.com")).status, 400);
        QCOMPARE(fixture.send("POST", SignIn, credentials("x2@example.com")).status, 400);
        for (const auto &[path, body] : QList<std::pair<QString, QByteArray>>{
                 {SignIn, credentials("ada@example.com")}, {SignUp, credentials("new@example.com")}}) {
            const HttpResult refused = fixture.send("POST", path, body);
            QCOMPARE(refused.status, 429);
            QCOMPARE(refused.object().value("error_code").toString(), QStringLiteral("over_request_rate_limit"));
        }
        QCOMPARE(fixture.send("PUT", "/auth/v1/user", json({{"password", "secret-2"}}), ada.accessToken).status, 429);
        // Requests that check no password are not limited.
        QCOMPARE(fixture.send("GET", "/auth/v1/user", {}, ada.accessToken).status, 200);

        now = now.addSecs(61);
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com")).status, 200);
    }

    void passwordChecksWaitInABoundedQueue()
    {
        LocalServerOptions options;
        options.passwordQueueLimit = 1;
        ServerTestFixture fixture(options);
        fixture.signUp(QStringLiteral("ada@example.com"));

        // Six sign-ins at once: the one being checked is the whole queue, so others are turned
        // away at once instead of waiting behind it.
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 6; ++i) {
            QNetworkRequest request(QUrl(fixture.server().url().toString() + SignIn));
            request.setRawHeader("apikey", fixture.server().anonKey().toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            replies.append(network.post(request, credentials("ada@example.com")));
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); });
            },
            15000));
        QStringList statuses;
        for (QNetworkReply *reply : replies) {
            statuses.append(QString::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
            reply->deleteLater();
        }
        QVERIFY2(statuses.contains("200") && statuses.contains("429"), qPrintable(statuses.join(' ')));
        // Once the queue is free again, sign-in works.
        QCOMPARE(fixture.send("POST", SignIn, credentials("ada@example.com")).status, 200);
    }
};

QTEST_GUILESS_MAIN(ServerLimitsTest)
#include "tst_server_limits.moc"
