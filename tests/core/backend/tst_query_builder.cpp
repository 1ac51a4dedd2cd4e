/*
 * Checks what a chain of query builder calls turns into: HTTP method, URL, Prefer header and body.
 * RestClient starts a builder for a table, the builder's request() yields an HttpRequest, and
 * Transport resolves that against the project's base address. The tests compare these results and
 * send nothing. They also check that refining a builder leaves the one it came from unchanged, and
 * that REST and realtime addresses keep a path in the base address.
 */
#include "core/backend/rest/rest_client.h"
#include "core/backend/transport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

// QTest stores column values by meta-type, so HttpRequest has to be declared to Qt before it can
// serve as a column. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(HttpRequest)

class QueryBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsRequests_data()
    {
        Transport transport(QUrl(QStringLiteral("https://project.example")), QStringLiteral("key"));
        const RestClient rest(&transport);

        QTest::addColumn<HttpRequest>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("body");

        const QString base = QStringLiteral("https://project.example/rest/v1/");
        // Query items appear in the order of the calls. The nullslast suffix makes the server put
        // nulls at the end, where OrderedRowList also places them.
        QTest::newRow("ordered read with filter")
            << rest.from(QStringLiteral("transactions"))
                   .select()
                   .eq(QStringLiteral("account_id"), 5)
                   .orderDesc(QStringLiteral("time"))
                   .request()
            << QByteArray("GET")
            << base + QLatin1String("transactions?select=%2A&account_id=eq.5&order=time.desc.nullslast") << QByteArray()
            << QByteArray();
        // Unescaped, the & would begin another parameter, the # would start the fragment, and the
        // + could be read as a space. Only the dot after eq stays bare, as it separates operator
        // and value.
        QTest::newRow("text with reserved characters stays one value")
            << rest.from(QStringLiteral("accounts"))
                   .select(QStringLiteral("id,name"))
                   .eq(QStringLiteral("name"), QStringLiteral("a+b&c=d #,()"))
                   .request()
            << QByteArray("GET")
            << base + QLatin1String("accounts?select=id%2Cname&name=eq.a%2Bb%26c%3Dd%20%23%2C%28%29") << QByteArray()
            << QByteArray();
        QTest::newRow("non-ASCII text is UTF-8 encoded")
            << rest.from(QStringLiteral("transactions"))
                   .eq(QStringLiteral("category"), QStringLiteral("餐饮"))
                   .request()
            << QByteArray("GET") << base + QLatin1String("transactions?category=eq.%E9%A4%90%E9%A5%AE") << QByteArray()
            << QByteArray();
        // Null needs the is operator, since an SQL comparison with = null matches no row. The
        // large number exceeds 32 bits and must be written out in full, not shortened to an
        // exponent such as 2e+12.
        QTest::newRow("null, boolean, fraction and large number")
            << rest.from(QStringLiteral("t"))
                   .eq(QStringLiteral("a"), QJsonValue())
                   .eq(QStringLiteral("b"), true)
                   .eq(QStringLiteral("c"), 12.5)
                   .eq(QStringLiteral("d"), qint64(2000000000001))
                   .request()
            << QByteArray("GET") << base + QLatin1String("t?a=is.null&b=eq.true&c=eq.12.5&d=eq.2000000000001")
            << QByteArray() << QByteArray();
        // orderDesc replaces the earlier order, unlike eq, which adds a further item with each
        // call.
        QTest::newRow("later order replaces earlier")
            << rest.from(QStringLiteral("t"))
                   .orderDesc(QStringLiteral("time"))
                   .orderDesc(QStringLiteral("id"))
                   .request()
            << QByteArray("GET") << base + QLatin1String("t?order=id.desc.nullslast") << QByteArray() << QByteArray();
        // A select after an insert asks for the written row back: Prefer changes from
        // return=minimal to return=representation, and the columns go into the URL while the
        // method stays POST.
        QTest::newRow("insert returning columns")
            << rest.from(QStringLiteral("transactions"))
                   .insert(QJsonObject{{QStringLiteral("amount"), 12.5}})
                   .select(QStringLiteral("id"))
                   .request()
            << QByteArray("POST") << base + QLatin1String("transactions?select=id")
            << QByteArray("return=representation") << QByteArray(R"({"amount":12.5})");
        // Several rows travel as one JSON array in a single request.
        QTest::newRow("insert of several rows returning nothing")
            << rest.from(QStringLiteral("budgets"))
                   .insert(QJsonArray{QJsonObject{{QStringLiteral("a"), 1}}, QJsonObject{{QStringLiteral("a"), 2}}})
                   .request()
            << QByteArray("POST") << base + QLatin1String("budgets") << QByteArray("return=minimal")
            << QByteArray(R"([{"a":1},{"a":2}])");
        QTest::newRow("update by id") << rest.from(QStringLiteral("accounts"))
                                             .update(QJsonObject{{QStringLiteral("balance"), 10}})
                                             .eq(QStringLiteral("id"), 7)
                                             .request()
                                      << QByteArray("PATCH") << base + QLatin1String("accounts?id=eq.7")
                                      << QByteArray("return=minimal") << QByteArray(R"({"balance":10})");
        // A delete has no body; the filter in the URL alone decides which rows go.
        QTest::newRow("delete by user") << rest.from(QStringLiteral("cashback_records"))
                                               .remove()
                                               .eq(QStringLiteral("user_id"), QStringLiteral("6f1c-42"))
                                               .request()
                                        << QByteArray("DELETE")
                                        << base + QLatin1String("cashback_records?user_id=eq.6f1c-42")
                                        << QByteArray("return=minimal") << QByteArray();
        // The slashes and the question mark are escaped, so the whole name stays one path segment
        // below rest/v1/ and cannot begin a query.
        QTest::newRow("table name cannot reach another path")
            << rest.from(QStringLiteral("../auth/v1/user?x")).request() << QByteArray("GET")
            << base + QLatin1String("..%2Fauth%2Fv1%2Fuser%3Fx") << QByteArray() << QByteArray();
    }

    void buildsRequests()
    {
        QFETCH(HttpRequest, request);
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, body);

        // The transport in the data function is gone by now, and the request itself carries no
        // host. A transport with the same base address is needed to get the full URL.
        Transport transport(QUrl(QStringLiteral("https://project.example")), QStringLiteral("key"));
        QCOMPARE(request.method, method);
        // FullyEncoded keeps the percent escapes in the text. The default form decodes some of
        // them, which would hide the differences these rows are about.
        QCOMPARE(transport.url(request).toString(QUrl::FullyEncoded), url);
        QCOMPARE(request.header("Prefer"), prefer);
        QCOMPARE(request.body, body);
    }

    void builderIsAValue()
    {
        Transport transport(QUrl(QStringLiteral("https://project.example")), QStringLiteral("key"));
        const RestClient rest(&transport);
        const QueryBuilder base = rest.from(QStringLiteral("transactions")).select();
        // eq and timeout are called on a const builder and their result is kept separately. A
        // shared base query can therefore be refined several times without one use affecting
        // another.
        const QueryBuilder narrowed = base.eq(QStringLiteral("id"), 1).timeout(8s);

        QCOMPARE(base.request().query.size(), 1);
        QCOMPARE(base.request().timeout, std::nullopt);
        // The two items are select and the id filter. The timeout is held beside the query and
        // never becomes a URL parameter.
        QCOMPARE(narrowed.request().query.size(), 2);
        QCOMPARE(narrowed.request().timeout, std::optional(std::chrono::milliseconds(8s)));
    }

    void placesUnderTheBasePath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("realtime");

        // The realtime scheme follows the base address: http becomes ws and https becomes wss,
        // with the port kept. The + of the key is escaped as %2B so that it is not read as a
        // space.
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:5000")
                                    << QStringLiteral("http://127.0.0.1:5000/rest/v1/t")
                                    << QStringLiteral(
                                           "ws://127.0.0.1:5000/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0");
        // The base address ends in a slash, yet the result must have a single slash between sub
        // and the service path.
        QTest::newRow("https below a path")
            << QStringLiteral("https://host.example/sub/") << QStringLiteral("https://host.example/sub/rest/v1/t")
            << QStringLiteral("wss://host.example/sub/realtime/v1/websocket?apikey=k%2By&vsn=1.0.0");
    }

    void placesUnderTheBasePath()
    {
        QFETCH(QString, base);
        QFETCH(QString, rest);
        QFETCH(QString, realtime);

        Transport transport{QUrl(base), QStringLiteral("k+y")};
        QCOMPARE(transport.url(RestClient(&transport).from(QStringLiteral("t")).request()).toString(QUrl::FullyEncoded),
                 rest);
        QCOMPARE(transport.realtimeUrl().toString(QUrl::FullyEncoded), realtime);
    }
};

QTEST_GUILESS_MAIN(QueryBuilderTest)
#include "tst_query_builder.moc"
