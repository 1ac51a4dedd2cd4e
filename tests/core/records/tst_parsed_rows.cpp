// The snapshot fast path (simdjson) against Qt's JSON reader: the same text must give the same
// records, the same errors and the same verdict on the whole snapshot.

#include "core/errors/app_error.h"
#include "core/records/parsed_rows.h"
#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// What a row turned into: its record written back as JSON, or the error.
template<typename Model>
QString outcome(const JsonRow &row)
{
    try {
        // QJsonObject keeps its keys sorted, so equal records give equal text whatever order their
        // fields had in the row.
        return QString::fromUtf8(QJsonDocument(Model::fromJson(row).toJson()).toJson(QJsonDocument::Compact));
    } catch (const AppError &error) {
        // The prefix keeps an error from passing for a record. Only AppError is turned into a
        // result; another exception would leave this function and fail the test.
        return QStringLiteral("error: ") + error.message();
    }
}

template<typename Model>
QStringList throughQt(const QByteArray &text)
{
    QStringList results;
    // A row that fails adds its error text, so the results stay in step with the rows.
    for (const QJsonValue &row : QJsonDocument::fromJson(text).array())
        results.append(outcome<Model>(row.toObject()));
    return results;
}

template<typename Model>
QStringList throughParsedRows(const QByteArray &text)
{
    QStringList results;
    // The empty second argument means that no row is marked for dropping. Since outcome catches
    // the AppError itself, a row with bad fields still counts as converted here, and its error
    // text is kept for the comparison.
    const ParsedRowsOutcome converted =
        convertParsedRows(text, {}, [&results](const JsonRow &row) { results.append(outcome<Model>(row)); });
    // Reached when the text or an entry could not be read at all. The extra entry also keeps the
    // list from being empty when the caller takes its first element.
    if (converted != ParsedRowsOutcome::Converted)
        results.append(QStringLiteral("not converted"));
    return results;
}

// Picks the rows a snapshot should drop. An id that is not a number does not match, so such a row
// is left for the conversion to judge.
bool idAboveLimit(const JsonRow &row)
{
    const RowValue id = row.value(QLatin1String("id"));
    // The limit itself is still allowed: 2000000000000 stays and 2000000000001 is dropped. Both
    // are far below 2^53 and therefore exact as doubles.
    return id.kind == RowValue::Kind::Number && id.number > 2000000000000.0;
}

} // namespace

class TestParsedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows state no expected result, only input; the test passes when both readers agree, be
    // it on a record or on an error.
    void sameRecordsAndErrorsAsQt_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("row");

        const QByteArray time = R"("time":"2025-03-01T12:34:56.123456")";
        // Appends a valid type and time, so that the fields under test are the only thing unusual
        // about the row. The fields must come without a trailing comma.
        const auto transaction = [&](const QByteArray &fields) {
            return "{" + fields + ",\"type\":\"expense\"," + time + "}";
        };
        QTest::newRow("as the backend delivers it")
            << "transactions"
            << QByteArray(
                   R"({"id":7,"user_id":"u-1","from_account":2,"to_account":null,"amount":12.5,)"
                   R"("type":"expense","category":"餐饮","description":null,"time":"2025-03-01T12:34:56.123456"})");
        QTest::newRow("zone designator, escapes")
            << "transactions"
            << QByteArray("{\"amount\":1,\"type\":\"income\",\"category\":\"\\u996d\\\"x\\\"\","
                          "\"time\":\"2025-03-01T04:00:00+08:00\"}");
        QTest::newRow("integral double as integer") << "transactions" << transaction(R"("id":5.0,"amount":3)");
        QTest::newRow("exponent as integer") << "transactions" << transaction(R"("id":1e3,"amount":3)");
        // This is 2^53 + 1, which no double can hold. A reader that went through double would
        // deliver 9007199254740992.
        QTest::newRow("integer beyond 2^53 kept exactly")
            << "transactions" << transaction(R"("id":9007199254740993,"amount":3)");
        QTest::newRow("fraction is no integer") << "transactions" << transaction(R"("id":1.5,"amount":3)");
        // 10^19 is above the qint64 maximum of about 9.22 * 10^18 but still fits an unsigned
        // 64-bit integer, which simdjson reads as a type of its own.
        QTest::newRow("beyond qint64 is no integer")
            << "transactions" << transaction(R"("id":10000000000000000000,"amount":3)");
        // A double can carry a minus on zero and an integer cannot, so the two readers could
        // easily differ here.
        QTest::newRow("negative zero") << "transactions" << transaction(R"("id":-0.0,"amount":-0)");
        QTest::newRow("number as text") << "transactions" << transaction(R"("amount":"12")");
        QTest::newRow("boolean as number") << "transactions" << transaction(R"("amount":true)");
        QTest::newRow("missing number") << "transactions" << transaction(R"("id":1)");
        QTest::newRow("null where required")
            << "transactions" << QByteArray(R"({"amount":1,"type":null,"time":"2025-03-01"})");
        QTest::newRow("array as text") << "transactions" << transaction(R"("amount":1,"category":["a"])");
        QTest::newRow("object as integer") << "transactions" << transaction(R"("amount":1,"from_account":{})");
        QTest::newRow("bad date-time") << "transactions"
                                       << QByteArray(R"({"amount":1,"type":"expense","time":"2025-13-01T00:00:00"})");
        QTest::newRow("date-time not text")
            << "transactions" << QByteArray(R"({"amount":1,"type":"expense","time":20250301})");
        // JSON parsers may keep both entries, so taking the first match would give 1 instead of 2.
        QTest::newRow("repeated key: the last counts") << "transactions" << transaction(R"("amount":1,"amount":2)");
        QTest::newRow("currency defaults to CNY")
            << "accounts"
            << QByteArray(R"({"id":1,"name":"现金","type":"cash","balance":10,"currency":null,)"
                          R"("created_time":"2025-01-01T08:00:00","updated_time":"2025-01-01T08:00:00"})");
        QTest::newRow("blank account name")
            << "accounts"
            << QByteArray(R"({"id":1,"name":" ","type":"cash","balance":10,)"
                          R"("created_time":"2025-01-01T08:00:00","updated_time":"2025-01-01T08:00:00"})");
    }

    void sameRecordsAndErrorsAsQt()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, row);
        // Both readers expect a snapshot, which is an array of rows, so the single row is wrapped
        // in one.
        const QByteArray text = "[" + row + "]";
        // With a typing mistake in the row, Qt would deliver no rows and first() would be called
        // on an empty list.
        QVERIFY2(QJsonDocument::fromJson(text).isArray(), "the case itself must be JSON");
        if (table == u"accounts")
            QCOMPARE(throughParsedRows<AccountModel>(text).first(), throughQt<AccountModel>(text).first());
        else
            QCOMPARE(throughParsedRows<TransactionModel>(text).first(), throughQt<TransactionModel>(text).first());
    }

    // The verdict on a whole snapshot: rows to drop are found even after a row that does not
    // convert, so the clean-up is never skipped.
    void wholeSnapshot_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ParsedRowsOutcome>("expected");
        const QByteArray good = R"({"id":1,"amount":1,"type":"expense","time":"2025-03-01"})";
        // Lacks the amount, which a transaction must have.
        const QByteArray bad = R"({"id":2,"type":"expense","time":"2025-03-01"})";
        // Its id is one above the limit of idAboveLimit, while atLimit below sits exactly on it
        // and has to stay.
        const QByteArray leftover = R"({"id":2000000000001,"amount":1,"type":"expense","time":"2025-03-01"})";
        const QByteArray atLimit = R"({"id":2000000000000,"amount":1,"type":"expense","time":"2025-03-01"})";

        QTest::newRow("rows") << "[" + good + "," + atLimit + "]" << ParsedRowsOutcome::Converted;
        QTest::newRow("empty array") << QByteArray("[]") << ParsedRowsOutcome::Converted;
        QTest::newRow("not JSON") << QByteArray("[{\"id\":1,") << ParsedRowsOutcome::NotAnArray;
        // Valid JSON with a usable row inside, but the outermost value has to be an array.
        QTest::newRow("an object") << good << ParsedRowsOutcome::NotAnArray;
        QTest::newRow("entry that is no object") << "[" + good + ",5]" << ParsedRowsOutcome::RowNotConverted;
        QTest::newRow("row that does not convert")
            << "[" + bad + "," + good + "]" << ParsedRowsOutcome::RowNotConverted;
        // Neither the row without an amount nor the bare 7 may end the search early: the row to
        // drop comes last, and its verdict outranks RowNotConverted.
        QTest::newRow("leftover after a bad row")
            << "[" + bad + ",7," + leftover + "]" << ParsedRowsOutcome::RowsToDrop;
    }

    void wholeSnapshot()
    {
        QFETCH(QByteArray, text);
        QFETCH(ParsedRowsOutcome, expected);
        // The record is thrown away because only the verdict matters. Unlike in throughParsedRows,
        // the AppError is not caught here, so convertParsedRows sees it and can report
        // RowNotConverted.
        const auto convert = [](const JsonRow &row) { TransactionModel::fromJson(row); };
        QCOMPARE(convertParsedRows(text, idAboveLimit, convert), expected);
    }
};

QTEST_GUILESS_MAIN(TestParsedRows)
#include "tst_parsed_rows.moc"
