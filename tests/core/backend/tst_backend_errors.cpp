/*
 * Checks how backend failures and list replies turn into messages, typed errors or rows. The tests
 * are data-driven: a function ending in _data fills a table, and QTest then runs the function of
 * the same base name once per table row, which fetches its columns by name and type. The list test
 * sends generated bodies of very different lengths through the parser and waits for a result that
 * holds either an array or an AppError.
 */
#include "await_result.h"

#include "core/backend/network_error.h"
#include "core/backend/rest/json_body.h"

#include <QJsonObject>
#include <QTest>

namespace {

// A JSON array of rows long enough to be parsed on a worker thread.
QByteArray manyRows(int count)
{
    // Ids run from 0 to count - 1, so the id of the last row shows whether the tail of a list
    // arrived. A count of 5000 gives roughly 239 kB of text, and a count of 0 gives an empty
    // array.
    QByteArray body = "[";
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"description":"午饭 沙县小吃"})";
    return body + "]";
}

} // namespace

class BackendErrorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheBackendsOwnText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("PostgREST")
            << QByteArray(
                   R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"0 rows"})")
            << 406 << QStringLiteral("JSON object requested, multiple (or no) rows returned");
        // When a body has several textual keys, the readable sentence must win: here msg over
        // error_code, in the next row error_description over the short error code.
        QTest::newRow("GoTrue msg")
            << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})") << 400
            << QStringLiteral("Invalid login credentials");
        QTest::newRow("OAuth style")
            << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})")
            << 400 << QStringLiteral("Invalid Refresh Token: Already Used");
        QTest::newRow("bare error") << QByteArray(R"({"error":"Unauthorized"})") << 401
                                    << QStringLiteral("Unauthorized");
        // A body that is not JSON is still used as the message, without its trailing line break.
        // Markup, as in the next row, is not shown; the message then falls back to the HTTP
        // status.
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

        // Only this row expects the reset wording. The other codes must keep their own text,
        // although all four end up as the same Connection kind.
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

    // Short bodies are parsed at once, long ones on a worker thread: both give the same rows,
    // and a broken or wrongly shaped long body fails as a short one does.
    void parsesListBodiesOfAnyLength_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");

        // An empty body counts as a list without rows, not as a format error.
        QTest::newRow("empty") << QByteArray() << 0 << QString();
        QTest::newRow("short") << manyRows(3) << 3 << QString();
        QTest::newRow("long") << manyRows(5000) << 5000 << QString();
        QTest::newRow("short, broken") << QByteArray(R"([{"id":1},)") << 0
                                       << QStringLiteral("The backend's reply is not valid JSON");
        // Dropping the last byte removes the closing bracket, so every row is whole but the array
        // never ends. A parser that stopped at the last good row would miss this.
        QTest::newRow("long, broken") << manyRows(5000).chopped(1) << 0
                                      << QStringLiteral("The backend's reply is not valid JSON");
        // This body is valid JSON of the wrong shape, so it needs a different message from the
        // broken one.
        QTest::newRow("long object") << "{\"rows\":" + manyRows(5000) + "}" << 0
                                     << QStringLiteral("The backend's reply is not a list of rows");
    }

    void parsesListBodiesOfAnyLength()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(QString, error);

        const std::variant<QJsonArray, AppError> parsed = awaitResult(parseJsonArrayBody(body));
        if (!error.isEmpty()) {
            // This check has to come first: QVERIFY leaves the function on failure, so std::get
            // below cannot throw for holding the other alternative.
            QVERIFY(std::holds_alternative<AppError>(parsed));
            QCOMPARE(std::get<AppError>(parsed).kind(), AppError::Kind::Format);
            QCOMPARE(std::get<AppError>(parsed).message(), error);
            return;
        }
        QVERIFY(std::holds_alternative<QJsonArray>(parsed));
        const QJsonArray parsedRows = std::get<QJsonArray>(parsed);
        QCOMPARE(parsedRows.size(), rows);
        if (rows > 0) {
            const QJsonObject last = parsedRows.last().toObject();
            // Checking the last row covers order and completeness: 5000 rows must end with id
            // 4999. Its description also shows that the multi-byte UTF-8 text survived.
            QCOMPARE(last.value(QLatin1String("id")).toInteger(), rows - 1);
            QCOMPARE(last.value(QLatin1String("description")).toString(), QStringLiteral("午饭 沙县小吃"));
        }
    }
};

QTEST_GUILESS_MAIN(BackendErrorsTest)
#include "tst_backend_errors.moc"
