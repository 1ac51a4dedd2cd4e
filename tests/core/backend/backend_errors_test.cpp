#include "core/backend/network_error.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
                                   << 406 << u"JSON object requested, multiple (or no) rows returned"_s;
        QTest::newRow("GoTrue msg") << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
                                    << 400 << u"Invalid login credentials"_s;
        QTest::newRow("OAuth style") << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})")
                                     << 400 << u"Invalid Refresh Token: Already Used"_s;
        QTest::newRow("bare error") << QByteArray(R"({"error":"Unauthorized"})") << 401 << u"Unauthorized"_s;
        QTest::newRow("plain text") << QByteArray("Bad Gateway\n") << 502 << u"Bad Gateway"_s;
        QTest::newRow("HTML page") << QByteArray("<html><body>oops</body></html>") << 500
                                   << u"The backend answered with HTTP status 500"_s;
        QTest::newRow("empty") << QByteArray() << 404 << u"The backend answered with HTTP status 404"_s;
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

        const AppError error = connectionFailure(code, u"detail"_s);
        QCOMPARE(error.kind(), AppError::Kind::Connection);
        QVERIFY(error.isConnectionFailure());
        QCOMPARE(error.message().contains("Connection reset by peer"_L1), mentionsReset);
        QVERIFY(error.message().contains("detail"_L1));
    }
};

QTEST_GUILESS_MAIN(BackendErrorsTest)
#include "backend_errors_test.moc"
