/*
 * Checks how TransactionModel reads a JSON row into typed fields, which rows it refuses, and what
 * it writes back. Reading cases pass literal JSON through row() into fromJson and compare the
 * getters, while writing cases build a model from named fields and compare toJson(). The final
 * case joins both directions through real JSON text. The expected clock times in the time
 * conversion table hold only in a UTC+8 zone.
 */
#include "core/errors/app_error.h"
#include "features/transaction/models/transaction_model.h"

#include <QJsonDocument>
#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8), set by the test registration.
namespace {

// Parse errors are not reported here: malformed text gives a null document, whose object() is
// empty.
QJsonObject row(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The clock is read in whole milliseconds, so the result ends in 000 and can lie up to 999
// microseconds behind the true time.
qint64 nowMicroseconds()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

} // namespace

class TestTransactionModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRowAsDelivered();
    // Qt Test finds the table for a test by the _data suffix, so both slots must be renamed
    // together or QFETCH finds no columns.
    void readsTimeAsLocal_data();
    void readsTimeAsLocal();
    void missingTimeIsNow();
    void refusesMissingOrMistypedKeys_data();
    void refusesMissingOrMistypedKeys();
    void writesOnlyFilledNullableKeys();
    void roundTripsThroughJsonText();
};

void TestTransactionModel::readsRowAsDelivered()
{
    // As the backend delivers it: an integer amount, nulls, and a column the program ignores.
    const auto model = TransactionModel::fromJson(row(R"({
        "id": 7, "user_id": "0d9c5e52-2f4e-4c1b-9a43-1d7a3c7b9f10", "from_account": 3,
        "to_account": null, "amount": 12, "type": "expense", "category": "餐饮",
        "description": null, "time": "2025-03-07T21:05:00"})"));

    // Comparing with a filled optional checks both that the value is present and what it is.
    QCOMPARE(model.id(), std::optional<qint64>(7));
    QCOMPARE(model.fromAccount(), std::optional<qint64>(3));
    QCOMPARE(model.toAccount(), std::nullopt);
    QCOMPARE(model.amount(), 12.0);
    QCOMPARE(model.type(), QStringLiteral("expense"));
    QCOMPARE(model.category(), std::optional<QString>(QStringLiteral("餐饮")));
    QCOMPARE(model.description(), std::nullopt);
    // Text with whole seconds comes back with three decimals, so the expected text differs from
    // the input.
    QCOMPARE(model.time().toIsoText(), QStringLiteral("2025-03-07T21:05:00.000"));
}

void TestTransactionModel::readsTimeAsLocal_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("localIsoText");

    // Text without a zone is taken as local time and keeps all six decimals; only the space turns
    // into a T.
    QTest::newRow("local text stays") << "2025-03-07 21:05:00.123456"
                                      << "2025-03-07T21:05:00.123456";
    // 13:05 UTC plus 8 hours is 21:05 local.
    QTest::newRow("UTC to local") << "2025-03-07T13:05:00Z"
                                  << "2025-03-07T21:05:00.000";
    // 08:05 at five hours behind UTC is 13:05 UTC, the same instant as in the row above, so it
    // also becomes 21:05.
    QTest::newRow("offset to local") << "2025-03-07T08:05:00-05:00"
                                     << "2025-03-07T21:05:00.000";
}

void TestTransactionModel::readsTimeAsLocal()
{
    QFETCH(QString, time);
    QFETCH(QString, localIsoText);

    // The row leaves time out so that each table entry can be inserted as a plain string below.
    QJsonObject input = row(R"({"amount": 1.5, "type": "income", "to_account": 2})");
    input.insert(QStringLiteral("time"), time);
    const auto model = TransactionModel::fromJson(input);
    QCOMPARE(model.time().toIsoText(), localIsoText);
    // The ISO text carries no offset, so it cannot tell a local time from one with a fixed +08:00
    // offset; the time spec can.
    QCOMPARE(model.time().dateTime().timeSpec(), Qt::LocalTime);
}

// Takes a clock reading before and after building the models and expects each model's time to fall
// between them. An absent key, a null and an unset field must all behave alike.
void TestTransactionModel::missingTimeIsNow()
{
    const qint64 before = nowMicroseconds();
    const auto absent = TransactionModel::fromJson(row(R"({"amount": 1, "type": "expense"})"));
    const auto null = TransactionModel::fromJson(row(R"({"amount": 1, "type": "expense", "time": null})"));
    const auto constructed = TransactionModel({.amount = 1, .type = QStringLiteral("expense")});
    // The extra millisecond makes up for the truncated clock. A model made at microsecond 1234567
    // may be followed by a reading of 1234000, and only the raised bound of 1235000 lies above it.
    const qint64 after = nowMicroseconds() + 1000;

    for (const auto &model : {absent, null, constructed}) {
        QVERIFY(model.time().microsecondsSinceEpoch() >= before);
        QVERIFY(model.time().microsecondsSinceEpoch() < after);
        QCOMPARE(model.time().dateTime().timeSpec(), Qt::LocalTime);
    }
}

// Each entry spoils one key and keeps the required others valid, so the expected message can come
// from that key alone.
void TestTransactionModel::refusesMissingOrMistypedKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    QTest::newRow("amount missing") << QByteArray(R"({"type": "expense"})")
                                    << R"(transactions row: key "amount" is missing)";
    QTest::newRow("amount as text") << QByteArray(R"({"amount": "12", "type": "expense"})")
                                    << R"(transactions row: key "amount" must be a number)";
    // A null amount counts as a wrong type, not as a missing key, whereas a null to_account is
    // read as an empty optional.
    QTest::newRow("amount null") << QByteArray(R"({"amount": null, "type": "expense"})")
                                 << R"(transactions row: key "amount" must be a number)";
    QTest::newRow("type missing") << QByteArray(R"({"amount": 12})") << R"(transactions row: key "type" is missing)";
    QTest::newRow("type as number") << QByteArray(R"({"amount": 12, "type": 1})")
                                    << R"(transactions row: key "type" must be a text)";
    // 1.5 is a valid JSON number, so this entry shows that ids are checked more strictly than
    // amounts.
    QTest::newRow("id with a fraction") << QByteArray(R"({"id": 1.5, "amount": 12, "type": "expense"})")
                                        << R"(transactions row: key "id" must be an integer)";
    QTest::newRow("account as text") << QByteArray(R"({"from_account": "3", "amount": 12, "type": "expense"})")
                                     << R"(transactions row: key "from_account" must be an integer)";
    QTest::newRow("category as number") << QByteArray(R"({"amount": 12, "type": "expense", "category": 5})")
                                        << R"(transactions row: key "category" must be a text)";
    QTest::newRow("time as number") << QByteArray(R"({"amount": 12, "type": "expense", "time": 1741352700})")
                                    << R"(transactions row: key "time" must be a text)";
    // For text that cannot be read as a time, the message also quotes the offending value.
    QTest::newRow("time unreadable")
        << QByteArray(R"({"amount": 12, "type": "expense", "time": "07/03/2025"})")
        << R"(transactions row: key "time" must be an ISO-8601 date-time, not "07/03/2025")";
}

void TestTransactionModel::refusesMissingOrMistypedKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);

    const QJsonObject input = row(json);
    // Guards the table itself: a typo in the JSON would yield an empty object, which could be
    // refused for a missing key and hide the mistake.
    QVERIFY(!input.isEmpty());
    try {
        TransactionModel::fromJson(input);
        // Reached only if fromJson did not throw; QFAIL records the failure and leaves the test.
        QFAIL("the row was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Format);
        QCOMPARE(error.message(), message);
    }
}

void TestTransactionModel::writesOnlyFilledNullableKeys()
{
    const auto time = RecordTime::fromIsoText(u"2025-03-07T21:05:00");
    // Fields not named here keep their defaults, so id, toAccount, category and description stay
    // empty and their keys must be absent from the output.
    const auto expense =
        TransactionModel({.fromAccount = 3, .amount = 12.5, .type = QStringLiteral("expense"), .time = time});
    // Whole objects are compared, so an extra key such as "id": null would fail the test, while
    // the order of keys does not matter.
    QCOMPARE(expense.toJson(), row(R"({"from_account": 3, "amount": 12.5, "type": "expense",
                                       "time": "2025-03-07T21:05:00.000"})"));

    const auto transfer = TransactionModel({.id = 9,
                                            .fromAccount = 3,
                                            .toAccount = 4,
                                            .amount = 100,
                                            .type = QStringLiteral("transfer"),
                                            .category = QStringLiteral("计入预算"),
                                            .description = QString(),
                                            .time = time});
    // An empty description is still a description: only an absent one is left out.
    QCOMPARE(transfer.toJson(), row(R"({"id": 9, "from_account": 3, "to_account": 4, "amount": 100.0,
                                        "type": "transfer", "category": "计入预算", "description": "",
                                        "time": "2025-03-07T21:05:00.000"})"));
}

// Sends a model through compact JSON text and back, with values chosen to suffer if a step loses
// precision or escaping.
void TestTransactionModel::roundTripsThroughJsonText()
{
    // 2^53 + 1 has no exact double; ids must still come back unchanged.
    const qint64 bigId = (qint64(1) << 53) + 1;
    // bigId is 9007199254740993, which would come back as 9007199254740992 after passing through a
    // double. bigId - 2 is 2^53 - 1, which a double still holds exactly. The quotes in the
    // description need escaping in the text.
    const auto original = TransactionModel({.id = bigId,
                                            .toAccount = bigId - 2,
                                            .amount = 0.1 + 0.2,
                                            .type = QStringLiteral("income"),
                                            .description = QStringLiteral("工资 \"三月\""),
                                            .time = RecordTime::fromIsoText(u"2025-03-07T21:05:00.000042")});
    // Going through bytes matters: handing the QJsonObject straight to fromJson would skip number
    // formatting and string escaping.
    const QByteArray text = QJsonDocument(original.toJson()).toJson(QJsonDocument::Compact);
    const auto copy = TransactionModel::fromJson(QJsonDocument::fromJson(text).object());

    QCOMPARE(copy.id(), original.id());
    QCOMPARE(copy.toAccount(), original.toAccount());
    QCOMPARE(copy.amount(), original.amount());
    QCOMPARE(copy.description(), original.description());
    QCOMPARE(copy.time().toIsoText(), QStringLiteral("2025-03-07T21:05:00.000042"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTransactionModel)
#include "tst_transaction_model.moc"
