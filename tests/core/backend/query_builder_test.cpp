/*
 * Pins down the HTTP requests that chained query calls produce, without sending any of them.
 * RestClient::from() starts a builder, the chained calls add to it, and request() yields an
 * HttpRequest whose URL Transport then completes. The table-driven tests pair a `_data` function
 * that fills the rows with a function of the same name that QTest runs once per row. Two further
 * checks cover builder copies and how paths are joined to a base URL.
 */
#include "core/backend/rest/rest_client.h"
#include "core/backend/transport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QTest keeps table cells as meta-type values, so HttpRequest has to be known as one before it can
// be a column.
Q_DECLARE_METATYPE(HttpRequest)

class QueryBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsRequests_data()
    {
        // The rows store finished HttpRequest values, so this transport may end with the function;
        // buildsRequests() makes another from the same URL.
        Transport transport(QUrl(u"https://project.example"_s), u"key"_s);
        const RestClient rest(&transport);

        QTest::addColumn<HttpRequest>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("body");

        const QString base = u"https://project.example/rest/v1/"_s;
        // select() without columns asks for `*`, which appears as %2A, and orderDesc() adds
        // `nullslast` to the direction.
        QTest::newRow("ordered read with filter")
            << rest.from(u"transactions"_s).select().eq(u"account_id"_s, 5).orderDesc(u"time"_s).request()
            << QByteArray("GET") << base + "transactions?select=%2A&account_id=eq.5&order=time.desc.nullslast"_L1
            << QByteArray() << QByteArray();
        // An unescaped & would end the value and # would start the fragment. Here + becomes %2B, &
        // %26, = %3D, the space %20, # %23 and the comma %2C, so the server decodes one value
        // again.
        QTest::newRow("text with reserved characters stays one value")
            << rest.from(u"accounts"_s).select(u"id,name"_s).eq(u"name"_s, u"a+b&c=d #,()"_s).request()
            << QByteArray("GET")
            << base + "accounts?select=id%2Cname&name=eq.a%2Bb%26c%3Dd%20%23%2C%28%29"_L1
            << QByteArray() << QByteArray();
        QTest::newRow("non-ASCII text is UTF-8 encoded")
            << rest.from(u"transactions"_s).eq(u"category"_s, u"餐饮"_s).request()
            << QByteArray("GET") << base + "transactions?category=eq.%E9%A4%90%E9%A5%AE"_L1
            << QByteArray() << QByteArray();
        // Null switches the operator from `eq.` to `is.`, since equality with null matches no row
        // in SQL. The last number exceeds 32 bits and must be written out in plain digits.
        QTest::newRow("null, boolean, fraction and large number")
            << rest.from(u"t"_s).eq(u"a"_s, QJsonValue()).eq(u"b"_s, true).eq(u"c"_s, 12.5)
                   .eq(u"d"_s, qint64(2000000000001)).request()
            << QByteArray("GET") << base + "t?a=is.null&b=eq.true&c=eq.12.5&d=eq.2000000000001"_L1
            << QByteArray() << QByteArray();
        QTest::newRow("later order replaces earlier")
            << rest.from(u"t"_s).orderDesc(u"time"_s).orderDesc(u"id"_s).request()
            << QByteArray("GET") << base + "t?order=id.desc.nullslast"_L1 << QByteArray() << QByteArray();
        // select() after insert() does two things: it names the columns in the query and changes
        // Prefer from `return=minimal`, as in the next row, to `return=representation`.
        QTest::newRow("insert returning columns")
            << rest.from(u"transactions"_s).insert(QJsonObject{{u"amount"_s, 12.5}}).select(u"id"_s).request()
            << QByteArray("POST") << base + "transactions?select=id"_L1
            << QByteArray("return=representation") << QByteArray(R"({"amount":12.5})");
        QTest::newRow("insert of several rows returning nothing")
            << rest.from(u"budgets"_s).insert(QJsonArray{QJsonObject{{u"a"_s, 1}}, QJsonObject{{u"a"_s, 2}}}).request()
            << QByteArray("POST") << base + "budgets"_L1 << QByteArray("return=minimal")
            << QByteArray(R"([{"a":1},{"a":2}])");
        // The filter travels in the URL and the new values in the body, so the two cannot be
        // confused.
        QTest::newRow("update by id")
            << rest.from(u"accounts"_s).update(QJsonObject{{u"balance"_s, 10}}).eq(u"id"_s, 7).request()
            << QByteArray("PATCH") << base + "accounts?id=eq.7"_L1 << QByteArray("return=minimal")
            << QByteArray(R"({"balance":10})");
        QTest::newRow("delete by user")
            << rest.from(u"cashback_records"_s).remove().eq(u"user_id"_s, u"6f1c-42"_s).request()
            << QByteArray("DELETE") << base + "cashback_records?user_id=eq.6f1c-42"_L1 << QByteArray("return=minimal")
            << QByteArray();
        // Escaping / as %2F and ? as %3F keeps the name a single path segment below /rest/v1/.
        QTest::newRow("table name cannot reach another path")
            << rest.from(u"../auth/v1/user?x"_s).request()
            << QByteArray("GET") << base + "..%2Fauth%2Fv1%2Fuser%3Fx"_L1 << QByteArray() << QByteArray();
    }

    void buildsRequests()
    {
        QFETCH(HttpRequest, request);
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, body);

        Transport transport(QUrl(u"https://project.example"_s), u"key"_s);
        QCOMPARE(request.method, method);
        // FullyEncoded matters here: the default form of toString() decodes some escapes and would
        // hide encoding errors.
        QCOMPARE(transport.url(request).toString(QUrl::FullyEncoded), url);
        QCOMPARE(request.header("Prefer"), prefer);
        QCOMPARE(request.body, body);
    }

    void builderIsAValue()
    {
        Transport transport(QUrl(u"https://project.example"_s), u"key"_s);
        const RestClient rest(&transport);
        const QueryBuilder base = rest.from(u"transactions"_s).select();
        // Both calls hand back a new builder. `base` keeps its one query item, select, while
        // `narrowed` has select and id; the timeout is no query item.
        const QueryBuilder narrowed = base.eq(u"id"_s, 1).timeout(8s);

        QCOMPARE(base.request().query.size(), 1);
        QCOMPARE(base.request().timeout, std::nullopt);
        QCOMPARE(narrowed.request().query.size(), 2);
        QCOMPARE(narrowed.request().timeout, std::optional(std::chrono::milliseconds(8s)));
    }

    void placesUnderTheBasePath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("realtime");

        QTest::newRow("plain http") << u"http://127.0.0.1:5000"_s << u"http://127.0.0.1:5000/rest/v1/t"_s
                                    << u"ws://127.0.0.1:5000/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0"_s;
        // The base ends in a slash, yet the result must not contain a double one. https also has
        // to turn into wss, as http turns into ws above.
        QTest::newRow("https below a path") << u"https://host.example/sub/"_s
                                            << u"https://host.example/sub/rest/v1/t"_s
                                            << u"wss://host.example/sub/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0"_s;
    }

    void placesUnderTheBasePath()
    {
        QFETCH(QString, base);
        QFETCH(QString, rest);
        QFETCH(QString, realtime);

        // The plus in the key must reach the socket URL as %2B, because servers commonly read a
        // bare + in a query as a space.
        Transport transport{QUrl(base), u"k+y"_s};
        QCOMPARE(transport.url(RestClient(&transport).from(u"t"_s).request()).toString(QUrl::FullyEncoded), rest);
        QCOMPARE(transport.realtimeUrl().toString(QUrl::FullyEncoded), realtime);
    }
};

QTEST_GUILESS_MAIN(QueryBuilderTest)
#include "query_builder_test.moc"
