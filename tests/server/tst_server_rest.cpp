/*
 * Exercises the server's table routes under /rest/v1 the way a PostgREST client would: inserting,
 * reading with filters, updating and deleting, and then checking status codes, rows and error
 * bodies. Each test starts its own server and signs up one user, whose access token goes with the
 * requests. Setup rows go in through the fixture's insert, while the request under test is mostly
 * sent directly so that its raw answer can be seen. Several tests read the table again afterwards,
 * because a refused write must leave no trace. A FeedRecorder on the server's change feed shows
 * which changes are published.
 */
#include "sample_rows.h"
#include "server_test_fixture.h"

#include <QTest>

namespace {

using Session = ServerTestFixture::Session;
using namespace SampleRows;

// Asks a write to answer with the rows it touched. Without it, inserts answer 201 and updates 204,
// both with no body.
const HeaderList Representation{{"Prefer", "return=representation"}};
// Asks for one bare object instead of an array, which turns any other number of rows into an
// error. It can be added to Representation to apply the same demand to a write.
const HeaderList Single{{"Accept", "application/vnd.pgrst.object+json"}};

// The row is taken by value, so the caller's object stays as it was. An existing key gets the new
// value, which lets a test spoil one field of an otherwise valid row.
QJsonObject with(QJsonObject row, const QString &key, const QJsonValue &value)
{
    row.insert(key, value);
    return row;
}

} // namespace

class ServerRestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertedRowComesBackWithServerFields()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        QJsonObject row = account(QStringLiteral("招商银行"), 12);
        row.insert("user_id", "00000000-0000-0000-0000-000000000001"); // never taken from the body
        row.remove("currency"); // gets the default
        const HttpResult created =
            fixture.send("POST", QStringLiteral("/rest/v1/accounts?select=id,user_id,name,currency,balance"), json(row),
                         ada.accessToken, Representation + Single);
        // The select parameter on an insert picks the columns of the answer, not those that are
        // written.
        QCOMPARE(created.status, 201);
        QVERIFY(created.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
        const QJsonObject stored = created.object();
        // QJsonObject::keys returns the keys sorted, so the expected list is alphabetical and not
        // in the order of select.
        QCOMPARE(stored.keys(), QStringList({"balance", "currency", "id", "name", "user_id"}));
        QVERIFY(idOf(stored) > 0);
        // The owner comes from the access token; the id sent in the body is dropped without an
        // error.
        QCOMPARE(stored.value("user_id").toString(), ada.userId);
        QCOMPARE(stored.value("currency").toString(), QStringLiteral("CNY"));
        QCOMPARE(stored.value("name").toString(), QStringLiteral("招商银行"));

        // Minimal return: 201 and no body.
        const HttpResult minimal =
            fixture.send("POST", QStringLiteral("/rest/v1/accounts"), json(account("b")), ada.accessToken);
        // Neither header is sent this time, so the row is stored but not shown.
        QCOMPARE(minimal.status, 201);
        QVERIFY(minimal.body.isEmpty());

        // An array inserts every row and answers a list.
        const HttpResult many = fixture.send(
            "POST", QStringLiteral("/rest/v1/budgets?columns=%22month%22,%22account_id%22,%22limit_amount%22"),
            jsonList({budget(idOf(stored), "2025-03"), budget(idOf(stored), "2025-04")}), ada.accessToken,
            Representation);
        // The columns parameter lists the quoted names of the columns to take from the body; %22
        // is the encoded quotation mark.
        QCOMPARE(many.status, 201);
        QCOMPARE(many.array().size(), 2);
        // used_amount is not among the listed columns, yet the stored row reads 0.
        QCOMPARE(many.array().at(1).toObject().value("used_amount").toDouble(), 0.0);
    }

    void timestampsKeepTheWallClock_data()
    {
        // Each row gives the text that is sent and the text that must come back. Clock digits are
        // kept as written; only the notation may change.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        // A fraction of zero disappears altogether.
        QTest::newRow("program's form") << "2025-03-07T21:05:00.000"
                                        << "2025-03-07T21:05:00";
        // Trailing zeros of the fraction go, so .120 comes back as .12.
        QTest::newRow("milliseconds") << "2025-03-07T21:05:00.120"
                                      << "2025-03-07T21:05:00.12";
        // The Z is dropped without any conversion: 13:05 stays 13:05 whatever the local time zone
        // is.
        QTest::newRow("UTC designator ignored") << "2025-03-07T13:05:00Z"
                                                << "2025-03-07T13:05:00";
        // Converting to UTC would give 13:05. The digits stay at 21:05 and only the offset is cut
        // off.
        QTest::newRow("offset ignored") << "2025-03-07T21:05:00+08:00"
                                        << "2025-03-07T21:05:00";
    }
    void timestampsKeepTheWallClock()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        fixture.insert(ada, QStringLiteral("transactions"), expense(1, 5, written));

        // Filters on a time column compare the same canonical text.
        const QJsonArray rows = fixture.rows(
            ada, QStringLiteral("transactions?time=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(written)));
        // The filter uses the text as written, not as read back, so it matches only if the filter
        // value is brought into the same form as the stored one. It is percent-encoded because a
        // bare + in a query can be read as a blank.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value("time").toString(), read);
    }

    void selectFiltersOrdersAndLimits()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        // Times and amounts run in different orders, and one category is null. An ordering by the
        // wrong column or a misplaced null therefore changes the expected lists below.
        for (const auto &[amount, time, category] :
             QList<std::tuple<double, QString, QJsonValue>>{{10, "2025-03-01T08:00:00", "餐饮"},
                                                            {20, "2025-03-03T08:00:00", QJsonValue::Null},
                                                            {30, "2025-03-02T08:00:00", "交通"},
                                                            {40, "2025-03-04T08:00:00", "餐饮"}}) {
            QJsonObject row = expense(7, amount, time);
            row.insert("category", category);
            fixture.insert(ada, QStringLiteral("transactions"), row);
        }
        // This row belongs to another account. It must stay out wherever from_account=eq.7 is
        // given and appear where it is not.
        fixture.insert(ada, QStringLiteral("transactions"), expense(8, 50));

        // Keeps the order of the rows, so comparing lists checks both which rows came back and how
        // they were sorted.
        const auto amounts = [](const QJsonArray &rows) {
            QList<double> result;
            for (const QJsonValue &row : rows)
                result.append(row.toObject().value("amount").toDouble());
            return result;
        };
        // The days are the 4th, 3rd, 2nd and 1st of March, which belong to the amounts 40, 20, 30
        // and 10.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?from_account=eq.7&order=time.desc.nullslast")),
                 QList<double>({40, 20, 30, 10}));
        // Two filters on different columns must both hold: the category alone fits 10 and 40, and
        // both are from account 7.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?from_account=eq.7&category=eq.餐饮&order=amount.asc")),
                 QList<double>({10, 40}));
        // The second key settles ties in the first. The two rows that share a category come as 40
        // and 10, then 30 with the other category, and the null row with 20 goes last as asked.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?from_account=eq.7&order=category.desc.nullslast,amount.desc")),
                 QList<double>({40, 10, 30, 20}));
        // PostgreSQL puts nulls first when descending unless told otherwise.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?from_account=eq.7&order=category.desc,amount.asc")).first(),
                 20.0);
        // Null is matched with is, not with eq, as in SQL, where comparing with null is never
        // true.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?from_account=eq.7&category=is.null")), QList<double>({20}));
        // The same column may be filtered twice, and both conditions apply: 20 is included, 50 is
        // not. An order without a direction is ascending.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?amount=gte.20&amount=lt.50&order=amount")),
                 QList<double>({20, 30, 40}));
        // There is no account filter, so all five rows count: 50, 40, 30, 20, 10. Skipping one and
        // taking two leaves 40 and 30.
        QCOMPARE(amounts(fixture.rows(ada, "transactions?order=amount.desc&limit=2&offset=1")),
                 QList<double>({40, 30}));

        // The encoded blank after the comma must not become part of the column name.
        const QJsonArray projected = fixture.rows(ada, "transactions?select=id,%20amount&limit=1");
        QCOMPARE(projected.at(0).toObject().keys(), QStringList({"amount", "id"}));
    }

    void singleRowRequestsNeedExactlyOneRow()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const qint64 first = idOf(fixture.insert(ada, "accounts", account("a")));
        // A second account, so that a filter on the type finds two rows while a filter on the id
        // finds one.
        fixture.insert(ada, "accounts", account("b"));

        const HttpResult one =
            fixture.send("GET", QStringLiteral("/rest/v1/accounts?id=eq.%1").arg(first), {}, ada.accessToken, Single);
        QCOMPARE(one.status, 200);
        QCOMPARE(one.object().value("name").toString(), QStringLiteral("a"));

        // Both ways of missing are tried: no row at all and two rows. The count also appears in
        // the error's details.
        for (const auto &[query, count] : QList<std::pair<QString, int>>{{"id=eq.0", 0}, {"type=eq.default", 2}}) {
            const HttpResult wrong = fixture.send("GET", "/rest/v1/accounts?" + query, {}, ada.accessToken, Single);
            QCOMPARE(wrong.status, 406);
            QCOMPARE(wrong.object().value("code").toString(), QStringLiteral("PGRST116"));
            QCOMPARE(wrong.object().value("details").toString(),
                     QStringLiteral("The result contains %1 rows").arg(count));
        }

        // A write that asked for one row but touched two is undone.
        const HttpResult update = fixture.send("PATCH", "/rest/v1/accounts?type=eq.default", json({{"balance", 0}}),
                                               ada.accessToken, Representation + Single);
        QCOMPARE(update.status, 406);
        // Had the update been kept, both accounts would now have a balance of 0 and this filter
        // would find them.
        QCOMPARE(fixture.rows(ada, "accounts?balance=eq.0").size(), 0);
        const HttpResult insert = fixture.send("POST", "/rest/v1/accounts", jsonList({account("c"), account("d")}),
                                               ada.accessToken, Representation + Single);
        QCOMPARE(insert.status, 406);
        // Only a and b are left. The count of rows is known only after the insert has run, so c
        // and d have to be taken back.
        QCOMPARE(fixture.rows(ada, "accounts").size(), 2);
    }

    void updatesAndDeletesPublishChanges()
    {
        ServerTestFixture fixture;
        // The recorder is attached before the sign-up, and the count of one further down shows
        // that signing up publishes nothing.
        FeedRecorder feed(fixture.server().changeFeed());
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const QJsonObject created = fixture.insert(ada, "investments",
                                                   {{"name", "易方达蓝筹"},
                                                    {"type", "fund"},
                                                    {"cost", 1000},
                                                    {"current_value", 1000},
                                                    {"update_time", Time},
                                                    {"fund_code", "005827"},
                                                    {"shares", 512.5}});
        QCOMPARE(feed.changes.size(), 1);
        QCOMPARE(feed.changes.at(0).type, QStringLiteral("INSERT"));
        // The published record is the full row as the insert returned it, including what the
        // server filled in.
        QCOMPARE(feed.changes.at(0).record, created);
        QCOMPARE(feed.changes.at(0).userId, ada.userId);
        QVERIFY(!feed.changes.at(0).commitTimestamp.isEmpty());

        // Only the named columns change; the row's own id may be sent back unchanged.
        const QString byId = QStringLiteral("/rest/v1/investments?id=eq.%1").arg(idOf(created));
        const HttpResult updated = fixture.send(
            "PATCH", byId, json({{"id", idOf(created)}, {"current_value", 1100.5}, {"shares", QJsonValue::Null}}),
            ada.accessToken, Representation);
        QCOMPARE(updated.status, 200);
        // The expected row is the created one with two values replaced, so a change to any other
        // column would fail the comparison.
        QJsonObject expected = created;
        expected.insert("current_value", 1100.5);
        // An explicit null clears the column. A column that the body does not mention keeps its
        // value.
        expected.insert("shares", QJsonValue::Null);
        QCOMPARE(updated.array().at(0).toObject(), expected);
        QCOMPARE(feed.changes.size(), 2);
        QCOMPARE(feed.changes.at(1).type, QStringLiteral("UPDATE"));
        // An update publishes the row before and after, both complete and not only the columns
        // that changed.
        QCOMPARE(feed.changes.at(1).oldRecord, created);
        QCOMPARE(feed.changes.at(1).record, expected);

        // Sets a value that the deletion below has to report: the old record must show the cost of
        // 900, not the original 1000.
        QCOMPARE(fixture.send("PATCH", byId, json({{"cost", 900}}), ada.accessToken).status, 204);
        const HttpResult deleted = fixture.send("DELETE", byId, {}, ada.accessToken);
        QCOMPARE(deleted.status, 204);
        QCOMPARE(fixture.rows(ada, "investments").size(), 0);
        QCOMPARE(feed.changes.last().type, QStringLiteral("DELETE"));
        QCOMPARE(feed.changes.last().oldRecord.value("cost").toDouble(), 900.0);
        // A deletion has no new state, so only the old record is filled.
        QVERIFY(feed.changes.last().record.isEmpty());

        // Nothing matched: nothing published.
        const qsizetype published = feed.changes.size();
        // Deleting nothing still counts as success, so the status alone does not say whether a row
        // was removed.
        QCOMPARE(fixture.send("DELETE", byId, {}, ada.accessToken).status, 204);
        QCOMPARE(feed.changes.size(), published);
    }

    void badRequestsGetPostgrestErrors_data()
    {
        // The error codes come in two families. Those starting with PGRST are PostgREST's own, for
        // requests it cannot parse or map to a table; the five-character ones are PostgreSQL's
        // SQLSTATE codes.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        // A body with nothing wrong in it, so the unsupported method is the only reason for its
        // refusal.
        const QByteArray validAccount = json(account("x"));
        QTest::newRow("unknown table") << QByteArray("GET") << "/rest/v1/users" << QByteArray() << 404 << "PGRST205"
                                       << "Could not find the table 'public.users' in the schema cache";
        QTest::newRow("unknown filter column")
            << QByteArray("GET") << "/rest/v1/accounts?owner=eq.1" << QByteArray() << 400 << "42703"
            << "column accounts.owner does not exist";
        QTest::newRow("unknown selected column")
            << QByteArray("GET") << "/rest/v1/accounts?select=id,secret" << QByteArray() << 400 << "42703"
            << "column accounts.secret does not exist";
        QTest::newRow("unknown order column")
            << QByteArray("GET") << "/rest/v1/accounts?order=rank.desc" << QByteArray() << 400 << "42703"
            << "column accounts.rank does not exist";
        // The text after id is not run or quoted as a name; the whole parameter fails to parse.
        // The message shows it decoded, with blanks where %20 stood, and has quotation marks of
        // its own.
        QTest::newRow("SQL in a column name")
            << QByteArray("GET") << "/rest/v1/accounts?select=id;drop%20table%20accounts" << QByteArray() << 400
            << "PGRST100"
            << "\"failed to parse select parameter (id;drop table accounts)\"";
        // A filter value must start with an operator and a dot, such as eq.5. A bare 5 has
        // neither.
        QTest::newRow("filter without operator")
            << QByteArray("GET") << "/rest/v1/accounts?id=5" << QByteArray() << 400 << "PGRST100"
            << "\"failed to parse filter (5)\"";
        QTest::newRow("unknown operator")
            << QByteArray("GET") << "/rest/v1/accounts?id=regex.5" << QByteArray() << 400 << "PGRST100"
            << "\"failed to parse filter (regex.5)\"";
        QTest::newRow("bad order direction")
            << QByteArray("GET") << "/rest/v1/accounts?order=id.down" << QByteArray() << 400 << "PGRST100"
            << "\"failed to parse order (id.down)\"";
        // The minus sign is what is refused: limit must be a count of rows, and the message
        // repeats the text as sent.
        QTest::newRow("negative limit") << QByteArray("GET") << "/rest/v1/accounts?limit=-1" << QByteArray() << 400
                                        << "PGRST100"
                                        << "\"failed to parse limit parameter (-1)\"";
        QTest::newRow("text for a bigint")
            << QByteArray("GET") << "/rest/v1/accounts?id=eq.abc" << QByteArray() << 400 << "22P02"
            << "invalid input syntax for type bigint: \"abc\"";
        QTest::newRow("text for a number")
            << QByteArray("GET") << "/rest/v1/accounts?balance=gt.lots" << QByteArray() << 400 << "22P02"
            << "invalid input syntax for type double precision: \"lots\"";
        // The text has the form of a date, but February has no 30th. It is refused instead of
        // rolling over into March.
        QTest::newRow("bad date-time filter")
            << QByteArray("GET") << "/rest/v1/transactions?time=eq.2025-02-30" << QByteArray() << 400 << "22007"
            << "invalid input syntax for type timestamp: \"2025-02-30\"";
        // user_id can be used in a filter like other columns, but its value must be a UUID.
        QTest::newRow("bad owner filter")
            << QByteArray("GET") << "/rest/v1/accounts?user_id=eq.me" << QByteArray() << 400 << "22P02"
            << "invalid input syntax for type uuid: \"me\"";
        // The body lacks required columns as well, but the unknown one is what gets reported.
        QTest::newRow("unknown body column") << QByteArray("POST") << "/rest/v1/accounts"
                                             << QByteArray(R"({"name":"x","colour":"red"})") << 400 << "PGRST204"
                                             << "Could not find the 'colour' column of 'accounts' in the schema cache";
        QTest::newRow("text for an amount") << QByteArray("POST") << "/rest/v1/accounts"
                                            << json(with(account("x"), "balance", "lots")) << 400 << "22P02"
                                            << "invalid input syntax for type double precision: \"lots\"";
        // The value is a JSON number, not a text, but it has a fraction. It is refused instead of
        // being rounded to 1 or 2.
        QTest::newRow("fraction for a bigint") << QByteArray("POST") << "/rest/v1/transactions"
                                               << json(with(expense(1, 5), "from_account", 1.5)) << 400 << "22P02"
                                               << "invalid input syntax for type bigint: \"1.5\"";
        QTest::newRow("missing required column")
            << QByteArray("POST") << "/rest/v1/accounts"
            << QByteArray(R"({"type":"default","created_time":"2025-03-07","updated_time":"2025-03-07"})") << 400
            << "23502"
            << "null value in column \"name\" of relation \"accounts\" violates not-null constraint";
        QTest::newRow("null for a required column")
            << QByteArray("PATCH") << "/rest/v1/accounts?id=eq.1" << QByteArray(R"({"balance":null})") << 400 << "23502"
            << "null value in column \"balance\" of relation \"accounts\" violates not-null constraint";
        QTest::newRow("body not JSON") << QByteArray("POST") << "/rest/v1/accounts" << QByteArray("{name:") << 400
                                       << "PGRST102"
                                       << "Empty or invalid json";
        // Valid JSON, but the elements are not objects, so there are no columns to read. It gets
        // the same answer as a body that does not parse.
        QTest::newRow("array of numbers")
            << QByteArray("POST") << "/rest/v1/accounts" << QByteArray("[1,2]") << 400 << "PGRST102"
            << "Empty or invalid json";
        // The database hands out the ids. Naming one in an insert is a matter of permission, hence
        // 403 and not 400.
        QTest::newRow("chosen id")
            << QByteArray("POST") << "/rest/v1/accounts"
            << QByteArray(R"({"id":99,"name":"x","type":"t","created_time":"2025-03-07","updated_time":"2025-03-07"})")
            << 403 << "42501"
            << "permission denied for table accounts";
        // The fresh server holds one account, so this id refers to none. The row itself is well
        // formed, and the clash with stored data is answered with 409.
        QTest::newRow("budget of no account")
            << QByteArray("POST") << "/rest/v1/budgets" << json(budget(424242)) << 409 << "23503"
            << "insert or update on table \"budgets\" violates foreign key constraint \"budgets_account_id_fkey\"";
        QTest::newRow("unsupported method")
            << QByteArray("PUT") << "/rest/v1/accounts" << validAccount << 405 << "PGRST117"
            << "Unsupported HTTP method";
    }
    void badRequestsGetPostgrestErrors()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);

        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        // One known row, so the checks at the end can notice both an added row and a damaged one.
        fixture.insert(ada, "accounts", account("kept"));
        const HttpResult result = fixture.send(method, path, body, ada.accessToken);
        QCOMPARE(result.status, status);
        const QJsonObject error = result.object();
        QCOMPARE(error.value("code").toString(), code);
        QCOMPARE(error.value("message").toString(), message);
        // Both keys have to be there whatever they hold, since a client may read all four fields
        // of an error.
        QVERIFY(error.contains("details") && error.contains("hint"));
        // Nothing was written or lost.
        const QJsonArray accounts = fixture.rows(ada, "accounts");
        // An insert that slipped through would make this two, and a lost row would make it none.
        // The balance below shows that the row was not overwritten either.
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).toObject().value("balance").toDouble(), 100.0);
    }

    void idCannotBeChanged()
    {
        ServerTestFixture fixture;
        const Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const qint64 id = idOf(fixture.insert(ada, "accounts", account("a")));
        // The id is really different here. Sending the row's own id back is allowed, as
        // updatesAndDeletesPublishChanges shows.
        const HttpResult result = fixture.send("PATCH", QStringLiteral("/rest/v1/accounts?id=eq.%1").arg(id),
                                               json({{"id", id + 100}, {"name", "moved"}}), ada.accessToken);
        QCOMPARE(result.status, 403);
        QCOMPARE(result.object().value("code").toString(), QStringLiteral("42501"));
        // The name in the same body would have been a valid change. It must be refused along with
        // the id, so no part of the update is applied.
        QCOMPARE(
            fixture.rows(ada, QStringLiteral("accounts?id=eq.%1").arg(id)).at(0).toObject().value("name").toString(),
            QStringLiteral("a"));
    }
};

// Each slot of the class runs as a test of its own, and the _data slots run before the tests they
// feed.
QTEST_GUILESS_MAIN(ServerRestTest)
#include "tst_server_rest.moc"
