#include "core/backend/network_error.h"

#include <QTest>

class BackendErrorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheBackendsOwnText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("PostgREST") << QByteArray(R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"0 rows"})")
                                   << 406 << QStringLiteral("JSON object requested, multiple (or no) rows returned");
        QTest::newRow("GoTrue msg") << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
                                    << 400 << QStringLiteral("Invalid login credentials");
        QTest::newRow("OAuth style") << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})")
                                     << 400 << QStringLiteral("Invalid Refresh Token: Already Used");
        QTest::newRow("bare error") << QByteArray(R"({"error":"Unauthorized"})") << 401
                                    << QStringLiteral("Unauthorized");
        QTest::newRow("plain text") << QByteArray("Bad Gateway\n") << 502 << QStringLiteral("Bad Gateway");
        QTest::newRow("HTML page") << QByteArray("<html><body>oops</body></html>") << 500
                                   << QStringLiteral("The backend answered with HTTP status 500");
        QTest::newRow("empty") << QByteArray() << 404 << QStringLiteral("The backend answered with HTTP status 404");
    }

    void takesTheBackendsOwnText()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QCOMPARE(backendErrorMessage(body, status), message);
    }

    void classifiesBrokenExchanges_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("code");
        QTest::addColumn<bool>("mentionsReset");

        QTest::newRow("reset") << QNetworkReply::RemoteHostClosedError << true;
        QTest::newRow("refused") << QNetworkReply::ConnectionRefusedError << false;
        QTest::newRow("unknown host") << QNetworkReply::HostNotFoundError << false;
        QTest::newRow("garbled reply") << QNetworkReply::ProtocolFailure << false;
    }

    void classifiesBrokenExchanges()
    {
        QFETCH(QNetworkReply::NetworkError, code);
        QFETCH(bool, mentionsReset);

        const AppError error = connectionFailure(code, QStringLiteral("detail"));
        QCOMPARE(error.kind(), AppError::Kind::Connection);
        QVERIFY(error.isConnectionFailure());
        QCOMPARE(error.message().contains(QLatin1String("Connection reset by peer")), mentionsReset);
        QVERIFY(error.message().contains(QLatin1String("detail")));
    }
};

QTEST_GUILESS_MAIN(BackendErrorsTest)
#include "backend_errors_test.moc"
