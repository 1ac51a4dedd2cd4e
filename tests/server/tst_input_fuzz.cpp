/*
 * Builds random queries and JSON bodies from a fixed seed and feeds them to the table input code,
 * first directly through probeTableInput and then as HTTP requests to a server from
 * ServerTestFixture. The small generators are layered: single pieces make up queries, random
 * values fill rows, and a body may be damaged after it is serialised. They share one generator
 * passed by reference, so each draw shifts all later ones, and a reported round is reached again
 * only by replaying the rounds before it.
 */
#include "input_probe.h"
#include "server_test_fixture.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Pieces that real and hostile queries are made of.
const QStringList QueryPieces = {
    "select",
    "order",
    "limit",
    "offset",
    "columns",
    "apikey",
    "id",
    "user_id",
    "name",
    "amount",
    "time",
    "month",
    "account_id",
    "balance",
    "shares",
    "no_such",
    "eq",
    "neq",
    "gt",
    "gte",
    "lt",
    "lte",
    "is",
    "like",
    "not",
    "in",
    "asc",
    "desc",
    "nullsfirst",
    "nullslast",
    "null",
    "not_null",
    "1",
    "-5",
    "1.5",
    "1e400",
    "9223372036854775808",
    "abc",
    "2025-03-07T21:05:00",
    "2025-02-30",
    "24:00",
    "+08:00",
    "Z",
    "*",
    "\"id\"",
    "é",
    "餐饮",
    "'; drop table accounts;--",
    ".",
    ".",
    ".",
    ",",
    ",",
    "=",
    "=",
    "&",
    "&",
    ":",
    "::",
    "(",
    ")",
    "%",
    "%2",
    "%00",
    "%ZZ",
    " ",
    "",
    "\\",
    "\"",
    "-",
    "->>",
};

// Names for random object members and for the column that randomRow overwrites. Some of them, such
// as "x" and "id", are absent from that row, so they add a member instead.
const QStringList Keys = {"id",   "user_id", "name",       "type",  "balance", "amount",
                          "time", "month",   "account_id", "delta", "x"};

QString randomPiece(QRandomGenerator &random)
{
    // The upper bound is exclusive, so the index stays in range. Pieces listed several times come
    // up more often: "." is three times as likely as "select".
    return QueryPieces.at(random.bounded(QueryPieces.size()));
}

// Joins 1 to `most` pieces without a separator. The result can still be empty, because "" is
// itself a piece.
QString randomPieces(QRandomGenerator &random, int most)
{
    QString text;
    for (int i = random.bounded(1, most + 1); i > 0; --i)
        text += randomPiece(random);
    return text;
}

// Mostly well-formed `key=op.value` items, so requests get past the first check often.
QByteArray randomQuery(QRandomGenerator &random)
{
    static const QStringList keys = {"select", "order", "limit", "offset",     "id",      "name",     "type",
                                     "amount", "time",  "month", "account_id", "balance", "category", "user_id"};
    static const QStringList operators = {"eq", "neq", "gt", "gte", "lt", "lte", "is"};
    QStringList items;
    for (int i = random.bounded(0, 4); i > 0; --i) {
        // Four keys in five come from the known names; the value is an operator and operand half
        // the time, such as `amount=gte.-5`.
        const QString key = random.bounded(5) > 0 ? keys.at(random.bounded(keys.size())) : randomPieces(random, 3);
        const QString value = random.bounded(2) > 0
            ? operators.at(random.bounded(operators.size())) + QLatin1Char('.') + randomPiece(random)
            : randomPieces(random, 4);
        items.append(key + QLatin1Char('=') + value);
    }
    // One query in four gets this extra item, which may itself contain "&" or "=" and so split
    // into several.
    if (random.bounded(4) == 0)
        items.append(randomPieces(random, 8)); // anything at all
    return items.join(QLatin1Char('&')).toUtf8();
}

// Arrays and objects are drawn only while depth is above 0, and their elements get depth - 1,
// which ends the recursion. With depth 1 a container holds only scalars.
QJsonValue randomValue(QRandomGenerator &random, int depth)
{
    switch (random.bounded(depth > 0 ? 10 : 8)) {
    case 0:
        return QJsonValue::Null;
    case 1:
        return random.bounded(2) == 1;
    case 2:
        return qint64(random.generate64());
    case 3:
        // The exponent goes up to 299, so the number stays finite; JSON has no way to write an
        // infinity.
        return (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-5, 300));
    case 4:
        return randomPiece(random);
    case 5:
        // The fraction is not padded: a draw of 5 gives "21:05:00.5", and the longest has nine
        // digits.
        return QStringLiteral("2025-03-07T21:05:00.") + QString::number(random.bounded(1000000000));
    case 6:
        return QString::number(random.bounded(-100, 100));
    case 7:
        // One character repeated up to 4999 times. The range stops below the surrogates at U+D800,
        // so the string always converts to valid UTF-8.
        return QString(random.bounded(0, 5000), QChar(random.bounded(1, 0xD7FF)));
    case 8: {
        QJsonArray array;
        for (int i = random.bounded(4); i > 0; --i)
            array.append(randomValue(random, depth - 1));
        return array;
    }
    default: {
        QJsonObject object;
        // A key drawn twice overwrites its earlier value, so the object may end up with fewer
        // members than rounds.
        for (int i = random.bounded(6); i > 0; --i)
            object.insert(Keys.at(random.bounded(Keys.size())), randomValue(random, depth - 1));
        return object;
    }
    }
}

// A plausible row with one value replaced by anything at all.
QJsonObject randomRow(QRandomGenerator &random)
{
    QJsonObject row{{"name", "card"},
                    {"type", "default"},
                    {"balance", 1},
                    {"amount", 2},
                    {"time", "2025-03-07T21:05:00"},
                    {"created_time", "2025-03-07"},
                    {"updated_time", "2025-03-07"},
                    {"month", "2025-03"},
                    {"account_id", 1},
                    {"limit_amount", 5},
                    {"cost", 1},
                    {"current_value", 1},
                    {"update_time", "2025-03-07"},
                    {"delta", 1}};
    row.insert(Keys.at(random.bounded(Keys.size())), randomValue(random, 1));
    return row;
}

// JSON text, sometimes damaged: cut short or with a byte changed.
QByteArray randomBody(QRandomGenerator &random)
{
    const QJsonValue value = random.bounded(2) == 0 ? QJsonValue(randomRow(random)) : randomValue(random, 3);
    // QJsonDocument holds only an array or object at the top, so a bare scalar needs the list
    // around it. Compact output has no whitespace, so dropping one byte at each end is exact: [5]
    // becomes 5.
    QByteArray body = QJsonDocument::fromVariant(QVariantList{value.toVariant()}).toJson(QJsonDocument::Compact);
    body = body.mid(1, body.size() - 2); // the value itself, without the wrapping list
    // Two bodies in six go through a damaging step; the rest stay valid JSON.
    switch (random.bounded(6)) {
    case 0:
        // The new length may be anything from 0 to the full size, so an empty body and an uncut
        // one both occur.
        body.truncate(random.bounded(body.size() + 1));
        break;
    case 1:
        if (!body.isEmpty())
            body[random.bounded(body.size())] = char(random.bounded(256));
        break;
    default:
        break;
    }
    return body;
}

// Refusals count as correct answers here, but a 500 does not.
const QList<int> ExpectedStatuses = {200, 201, 204, 400, 401, 403, 404, 405, 406, 409};

} // namespace

class InputFuzzTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsersOnlyEverAnswerWithErrors()
    {
        const quint32 seed = 20261215;
        QRandomGenerator random(seed);
        for (int i = 0; i < 5000; ++i) {
            const QByteArray query = randomQuery(random);
            const QByteArray body = randomBody(random);
            // The query goes in raw, so broken escapes such as "%ZZ" reach the parser as they are.
            // An empty result means the round passed.
            const QString problem = probeTableInput(query, body);
            // The texts go into one arg call, which fills their places in a single pass, so a "%2"
            // inside the query is not taken for a place marker.
            if (!problem.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1, round %2, query %3, body %4: %5")
                                     .arg(seed)
                                     .arg(i)
                                     .arg(QString::fromUtf8(query), QString::fromUtf8(body.left(200)), problem)));
        }
    }

    // All rounds use one fixture and one signed-up user, so rows written or deleted in earlier
    // rounds affect later answers.
    void serverSurvivesRandomRequests()
    {
        const quint32 seed = 1215;
        QRandomGenerator random(seed);
        ServerTestFixture fixture;
        const ServerTestFixture::Session ada = fixture.signUp(QStringLiteral("ada@example.com"));
        const QStringList paths = {"accounts",
                                   "accounts",
                                   "budgets",
                                   "transactions",
                                   "cashback_records",
                                   "investments",
                                   "rpc/adjust_account_balance",
                                   "rpc/adjust_budget_used_amount",
                                   "nope"};
        const QList<QByteArray> methods = {"GET", "GET", "POST", "POST", "PATCH", "DELETE", "PUT"};
        const QList<HeaderList> headerChoices = {
            {}, {{"Prefer", "return=representation"}}, {{"Accept", "application/vnd.pgrst.object+json"}}};

        for (int i = 0; i < 400; ++i) {
            const QByteArray method = methods.at(random.bounded(methods.size()));
            // The query's own syntax characters stay unencoded and everything else is escaped,
            // which keeps the path ASCII: "%ZZ" is sent as "%25ZZ".
            const QString path = QStringLiteral("/rest/v1/") + paths.at(random.bounded(paths.size())) +
                QLatin1Char('?') +
                QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(randomQuery(random)), "=&.,*"));
            const QByteArray body = randomBody(random);
            const HttpResult result = fixture.send(method, path, body, ada.accessToken,
                                                   headerChoices.at(random.bounded(headerChoices.size())));
            const bool expectedStatus = ExpectedStatuses.contains(result.status);
            // fromJson returns a null document when parsing fails, so a non-empty body that is not
            // JSON fails the round.
            const bool jsonOrEmpty = result.body.isEmpty() || !QJsonDocument::fromJson(result.body).isNull();
            if (!expectedStatus || !jsonOrEmpty)
                QFAIL(qPrintable(QStringLiteral("seed %1, round %2: %3 %4 answered %5 %6")
                                     .arg(seed)
                                     .arg(i)
                                     .arg(QString::fromLatin1(method), path)
                                     .arg(result.status)
                                     .arg(QString::fromUtf8(result.body.left(300)))));
        }
        // After all rounds, a plain read with the same token must still succeed, which shows that
        // the server and the session outlived them.
        QCOMPARE(fixture.send("GET", QStringLiteral("/rest/v1/accounts"), {}, ada.accessToken).status, 200);
    }
};

QTEST_GUILESS_MAIN(InputFuzzTest)
#include "tst_input_fuzz.moc"
