// The tables as supabase-js uses them, over HTTP against the real server: which rows the
// filters match, the counts and ranges of a read, and bulk inserts and upserts.

#include "sample_rows.h"
#include "server_test_fixture.h"

#include <QTest>

namespace {

using Session = ServerTestFixture::Session;
using namespace SampleRows;

// Asks for the written rows in the reply, where the bulk insert test reads the stored currency.
const HeaderList Representation{{"Prefer", "return=representation"}};
// Asks for the total, which the reply gives after the slash of Content-Range.
const HeaderList CountExact{{"Prefer", "count=exact"}};

// The four sample rows have different amounts, so an amount is enough to name a row. The order is
// kept, and a comparison therefore checks the sorting as well.
QList<double> amountsOf(const QJsonArray &rows)
{
    QList<double> amounts;
    for (const QJsonValue &row : rows)
        amounts.append(row.toObject().value("amount").toDouble());
    return amounts;
}

// Overwrites two keys of a sample expense. The category is a QJsonValue so that a row can have
// null there.
QJsonObject transaction(double amount, const QJsonValue &category, const QString &description, const QString &time)
{
    QJsonObject row = expense(1, amount, time);
    row.insert("category", category);
    row.insert("description", description);
    return row;
}

// Takes the key out altogether, which is not the same as setting it to null: missing=default is
// about absent keys.
QJsonObject accountWithout(const QString &name, const QString &missingKey)
{
    QJsonObject row = account(name);
    row.remove(missingKey);
    return row;
}

} // namespace

// The tests that only read share m_fixture and its four rows. The tests that write start a fixture
// of their own, so the totals expected of the shared rows stay true whatever order the tests run
// in.
class RestProtocolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerTestFixture>();
        m_ada = m_fixture->signUp(QStringLiteral("ada@example.com"));
        // Each row is there for certain cases: a NULL category, a comma inside a category, a
        // percent sign, texts that differ in case, and times with a fraction, at midnight and one
        // second before a midnight. Changing one changes the expected amounts below.
        for (const QJsonObject &row :
             {transaction(10, "餐饮", "Morning Coffee", "2026-08-15T08:00:00"),
              transaction(20, QJsonValue::Null, "morning coffee beans", "2026-08-15T09:00:00.5"),
              transaction(30, "交通", "taxi, airport", "2026-08-16T00:00:00"),
              transaction(40, "a,b", "100% juice", "2026-08-14T23:59:59")})
            m_fixture->insert(m_ada, "transactions", row);
    }

    // The expected amounts are in ascending order, as the request sorts by amount.
    void filtersMatchAsPostgresDoes_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<double>>("amounts");

        QTest::newRow("a space sent as plus") << "description=eq.Morning+Coffee" << QList<double>{10};
        // Row 20 has no category. Comparing NULL with a value yields NULL, which is not true, so
        // the row is left out.
        QTest::newRow("neq leaves NULL out") << "category=neq.餐饮" << QList<double>{30, 40};
        // Negating does not bring row 20 back, because NOT NULL is still NULL.
        QTest::newRow("not eq leaves NULL out") << "category=not.eq.餐饮" << QList<double>{30, 40};
        QTest::newRow("isdistinct keeps NULL") << "category=isdistinct.餐饮" << QList<double>{20, 30, 40};
        QTest::newRow("not is null") << "category=not.is.null" << QList<double>{10, 30, 40};
        QTest::newRow("like is case-sensitive") << "description=like.*Coffee*" << QList<double>{10};
        QTest::newRow("ilike is not") << "description=ilike.*coffee*" << QList<double>{10, 20};
        QTest::newRow("like with an escaped percent") << "description=like.100%5C%25*" << QList<double>{40};
        // The underscore stands for the blank in "morning coffee beans". Row 10 begins with a
        // capital M and does not match.
        QTest::newRow("like underscore is one character") << "description=like.morning_coffee*" << QList<double>{20};
        QTest::newRow("in quoted texts") << "category=in.(%22a,b%22,交通)" << QList<double>{30, 40};
        QTest::newRow("in numbers") << "amount=in.(10,40)" << QList<double>{10, 40};
        QTest::newRow("in nothing") << "amount=in.()" << QList<double>{};
        QTest::newRow("not in") << "amount=not.in.(10,40)" << QList<double>{20, 30};
        // Row 20 is half a second after nine and has to count as later than a bound without a
        // fraction.
        QTest::newRow("time with a blank and no fraction") << "time=gte.2026-08-15+09:00:00" << QList<double>{20, 30};
        QTest::newRow("time with a fraction") << "time=gt.2026-08-15T09:00:00.4" << QList<double>{20, 30};
        // The bound is midnight at the start of the 15th, so only the row at 23:59:59 on the 14th
        // is earlier.
        QTest::newRow("time as a date") << "time=lt.2026-08-15" << QList<double>{40};
        // A date means its midnight here and not the whole day; row 30 is exactly at that time.
        QTest::newRow("midnight as a date") << "time=eq.2026-08-16" << QList<double>{30};
        // Row 10 matches the first condition. Row 20 matches the nested pair, as it has no
        // category and 20 is above 15.
        QTest::newRow("or with nested and")
            << "or=(amount.lt.15,and(category.is.null,amount.gt.15))" << QList<double>{10, 20};
        // Row 10 is dropped for its amount and row 20 for its missing category; for 30 and 40 both
        // conditions are false.
        QTest::newRow("not or") << "not.or=(amount.lt.15,category.is.null)" << QList<double>{30, 40};
        QTest::newRow("or with a quoted value")
            << "or=(description.ilike.*JUICE*,category.eq.%22a,b%22)" << QList<double>{40};
        // Being above one of the values is enough: 30 is above 25 but not above 35.
        QTest::newRow("gt any") << "amount=gt(any).{25,35}" << QList<double>{30, 40};
        QTest::newRow("ilike all") << "description=ilike(all).{*coffee*,*beans*}" << QList<double>{20};
    }
    void filtersMatchAsPostgresDoes()
    {
        QFETCH(QString, filter);
        QFETCH(QList<double>, amounts);
        // SQL promises no order of rows without ORDER BY, so the request asks for one to make the
        // lists comparable.
        QCOMPARE(amountsOf(m_fixture->rows(m_ada, "transactions?order=amount&" + filter)), amounts);
    }

    void renamedColumnsComeBackUnderTheirNewKeys()
    {
        const QJsonArray rows = m_fixture->rows(m_ada, "transactions?select=amount,cat:category&amount=eq.30");
        // Comparing the whole object also shows that no other key came back, such as category
        // under its old name.
        QCOMPARE(rows.at(0).toObject(), QJsonObject({{"amount", 30}, {"cat", "交通"}}));
    }

    void countsAndRangesAnswerAsPostgrest_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("rows"); // -1: no body

        // The range counts from 0 and includes both ends, so four rows are 0-3. The status is 200
        // because the reply holds all the rows there are.
        QTest::newRow("all, counted") << QByteArray("GET") << "" << CountExact << 200 << QByteArray("0-3/4") << 4;
        // With the total known to be 4, a reply of two rows is only a part, hence 206.
        QTest::newRow("first page, counted")
            << QByteArray("GET") << "limit=2" << CountExact << 206 << QByteArray("0-1/4") << 2;
        // The limit allows two rows, but after an offset of 3 only one is left. The range tells
        // what was returned, not what was asked for.
        QTest::newRow("last page, counted")
            << QByteArray("GET") << "offset=3&limit=2" << CountExact << 206 << QByteArray("3-3/4") << 1;
        // Without a count the total is given as *, and the reply cannot be called partial, so the
        // status stays 200.
        QTest::newRow("page, not counted")
            << QByteArray("GET") << "limit=2" << HeaderList() << 200 << QByteArray("0-1/*") << 2;
        // An offset equal to the total gives an empty page and no error. With no first or last row
        // to name, the range is *.
        QTest::newRow("at the end, counted")
            << QByteArray("GET") << "offset=4" << CountExact << 206 << QByteArray("*/4") << 0;
        // Only an offset beyond the total is refused, and only when a count was asked for: the
        // same request without one, below, gets an empty list. Here -1 means that the body is an
        // error object and no list.
        QTest::newRow("past the end, counted")
            << QByteArray("GET") << "offset=10" << CountExact << 416 << QByteArray("*/4") << -1;
        QTest::newRow("past the end, not counted")
            << QByteArray("GET") << "offset=10" << HeaderList() << 200 << QByteArray("*/*") << 0;
        // An empty result read from offset 0 is complete, so this is 200 and not 416.
        QTest::newRow("nothing matches, counted")
            << QByteArray("GET") << "amount=gt.100" << CountExact << 200 << QByteArray("*/0") << 0;
        // One header can carry several preferences. The planned count also gives the total of 4
        // here.
        QTest::newRow("with return preference")
            << QByteArray("GET") << "limit=1" << HeaderList{{"Prefer", "return=representation, count=planned"}} << 206
            << QByteArray("0-0/4") << 1;
        // HEAD has the status and range of the same GET, without its body.
        QTest::newRow("head, counted") << QByteArray("HEAD") << "" << CountExact << 200 << QByteArray("0-3/4") << -1;
        QTest::newRow("head of a page") << QByteArray("HEAD") << "limit=1" << CountExact << 206 << QByteArray("0-0/4")
                                        << -1;
    }
    void countsAndRangesAnswerAsPostgrest()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(HeaderList, headers);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, rows);

        // The sort order comes first, so a case with an empty query only leaves an & at the end.
        const HttpResult result =
            m_fixture->send(method, "/rest/v1/transactions?order=amount&" + query, {}, m_ada.accessToken, headers);
        QCOMPARE(result.status, status);
        QCOMPARE(result.header("Content-Range"), contentRange);
        if (rows >= 0)
            QCOMPARE(result.array().size(), rows);
        else if (method == "HEAD")
            QVERIFY(result.body.isEmpty());
        if (status == 416) {
            QCOMPARE(result.object().value("code").toString(), QStringLiteral("PGRST103"));
            QCOMPARE(result.object().value("details").toString(),
                     QStringLiteral("An offset of 10 was requested, but there are only 4 rows."));
        }
    }

    void writesReportTheirCount()
    {
        // A fresh server has no accounts yet, so the totals below count this test's rows alone.
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const HeaderList counted{{"Prefer", "count=exact"}};
        const HttpResult inserted =
            fixture.send("POST", "/rest/v1/accounts", jsonList({account("a"), account("b"), account("c")}),
                         ada.accessToken, counted);
        QCOMPARE(inserted.status, 201);
        // An insert reports how many rows it wrote but no positions, so its range is *.
        QCOMPARE(inserted.header("Content-Range"), QByteArray("*/3"));
        const HttpResult updated =
            fixture.send("PATCH", "/rest/v1/accounts?name=in.(a,b)", json({{"balance", 5}}), ada.accessToken, counted);
        QCOMPARE(updated.status, 204);
        // An update numbers the rows it changed like a read: a and b are 0-1 of 2.
        QCOMPARE(updated.header("Content-Range"), QByteArray("0-1/2"));
        const HttpResult deleted =
            fixture.send("DELETE", "/rest/v1/accounts?name=eq.none", {}, ada.accessToken, counted);
        // Deleting nothing is no error; the count of 0 tells the client so.
        QCOMPARE(deleted.header("Content-Range"), QByteArray("*/0"));

        // A limit does not narrow an update or delete, so it is refused rather than ignored.
        const HttpResult limited =
            fixture.send("PATCH", "/rest/v1/accounts?limit=1", json({{"balance", 0}}), ada.accessToken);
        QCOMPARE(limited.status, 400);
        QCOMPARE(limited.object().value("code").toString(), QStringLiteral("PGRST100"));
        // The refused update would have set a balance to 0, so finding none shows that nothing was
        // written.
        QCOMPARE(fixture.rows(ada, "accounts?balance=eq.0").size(), 0);
    }

    void bulkInsertStoresMissingKeysAsNullUnlessDefaultsAreAsked()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        // As supabase-js sends an array: `columns` names every key of any row.
        const QString columns = QStringLiteral(
            "columns=%22name%22,%22type%22,%22balance%22,%22currency%22,%22created_time%22,%22updated_time%22");
        // The second row lacks a key that `columns` names; the two requests below differ only in
        // how that gap is filled.
        const QJsonArray rows{account("usd"), accountWithout("no currency", "currency")};

        const HttpResult nulls = fixture.send("POST", "/rest/v1/accounts?select=name,currency&" + columns,
                                              jsonList(rows), ada.accessToken, Representation);
        QCOMPARE(nulls.status, 201);
        // An absent key would read as Undefined, which is not equal to Null, so this also checks
        // that the key is in the reply.
        QCOMPARE(nulls.array().at(1).toObject().value("currency"), QJsonValue(QJsonValue::Null));

        const HttpResult defaults =
            fixture.send("POST", "/rest/v1/accounts?select=name,currency&" + columns, jsonList(rows), ada.accessToken,
                         {{"Prefer", "return=representation,missing=default"}});
        QCOMPARE(defaults.status, 201);
        QCOMPARE(defaults.array().at(1).toObject().value("currency").toString(), QStringLiteral("CNY"));

        // A missing key of a NOT NULL column is a NULL there, and refused; its default is not taken.
        const HttpResult noBalance =
            fixture.send("POST", "/rest/v1/accounts?" + columns,
                         jsonList({account("x"), accountWithout("y", "balance")}), ada.accessToken);
        // 23502 is PostgreSQL's code for NULL in a NOT NULL column. The complete row "x" is
        // refused along with "y", as the final count shows.
        QCOMPARE(noBalance.status, 400);
        QCOMPARE(noBalance.object().value("code").toString(), QStringLiteral("23502"));
        // The same row is accepted once defaults are asked for, so the refusal above came from the
        // NULL alone.
        QCOMPARE(fixture
                     .send("POST", "/rest/v1/accounts?" + columns, jsonList({accountWithout("y", "balance")}),
                           ada.accessToken, {{"Prefer", "missing=default"}})
                     .status,
                 201);

        // Without `columns`, the rows of a list must agree on their keys.
        const HttpResult mixed = fixture.send("POST", "/rest/v1/accounts", jsonList(rows), ada.accessToken);
        QCOMPARE(mixed.status, 400);
        QCOMPARE(mixed.object().value("message").toString(), QStringLiteral("All object keys must match"));
        // Two rows from each of the first two inserts and one from the last accepted insert make
        // five; the two refused requests stored nothing.
        QCOMPARE(fixture.rows(ada, "accounts").size(), 5);
    }

    // The rows of newRows choose no id, so an upsert on the id meets no existing row and inserts
    // them.
    void upsertsResolveOnDeclaredKeysWithInsertPrivileges_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QJsonArray newRows{account("a"), account("b")};
        QJsonObject chosenId = account("c");
        chosenId.insert("id", 1);
        QTest::newRow("merge new rows") << "" << QByteArray("resolution=merge-duplicates") << newRows << 201 << "";
        QTest::newRow("ignore new rows on the id")
            << "on_conflict=id" << QByteArray("resolution=ignore-duplicates") << newRows << 201 << "";
        QTest::newRow("id and owner") << "on_conflict=id,user_id" << QByteArray("resolution=merge-duplicates")
                                      << newRows << 201 << "";
        // Without a resolution this is a plain insert. That name is no unique key does not matter
        // then, while the next case, which asks for merging, is refused for it.
        QTest::newRow("on_conflict alone is no filter") << "on_conflict=name" << QByteArray() << newRows << 201 << "";
        QTest::newRow("no such unique key")
            << "on_conflict=name" << QByteArray("resolution=merge-duplicates") << newRows << 400 << "42P10";
        QTest::newRow("unknown column") << "on_conflict=nope" << QByteArray("resolution=merge-duplicates") << newRows
                                        << 400 << "42703";
        // A client may not set the id itself, not even in an upsert: 42501 is PostgreSQL's code
        // for a missing privilege.
        QTest::newRow("a chosen id") << "on_conflict=id" << QByteArray("resolution=merge-duplicates")
                                     << QJsonArray{account("d"), chosenId} << 403 << "42501";
    }
    void upsertsResolveOnDeclaredKeysWithInsertPrivileges()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, prefer);
        QFETCH(QJsonArray, rows);
        QFETCH(int, status);
        QFETCH(QString, code);

        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        // As supabase-js sends an array: `columns` names every key of any row.
        QStringList keys;
        // Collects each key once over all rows. In the chosen id case only the second row has an
        // id, which still puts id into `columns`.
        for (const QJsonValue &row : rows) {
            for (const QString &key : row.toObject().keys()) {
                if (!keys.contains(key))
                    keys.append(key);
            }
        }
        const QString columns = QStringLiteral("&columns=") + keys.join(QLatin1Char(','));
        // A case without a preference sends no Prefer header at all, rather than an empty one.
        const HttpResult result =
            fixture.send("POST", "/rest/v1/accounts?" + query + columns, jsonList(rows), ada.accessToken,
                         prefer.isEmpty() ? HeaderList() : HeaderList{{"Prefer", prefer}});
        QCOMPARE(result.status, status);
        // A reply without a code reads as an empty string, which is what the accepted cases
        // expect.
        QCOMPARE(result.object().value("code").toString(), code);
        // A list is stored whole or not at all: in the chosen id case the valid row "d" must not
        // be left behind.
        QCOMPARE(fixture.rows(ada, "accounts").size(), status == 201 ? rows.size() : 0);
    }

private:
    // Built in initTestCase and not with the test object, and kept until the end so that the
    // reading tests share one server.
    std::unique_ptr<ServerTestFixture> m_fixture;
    // The session belongs to the server of m_fixture; tests with their own fixture sign up again.
    Session m_ada;
};

QTEST_GUILESS_MAIN(RestProtocolTest)
#include "tst_rest_protocol.moc"
