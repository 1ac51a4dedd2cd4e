/*
 * Checks the AccountModel value type: how it reads a JSON row, which input it refuses and what it
 * writes back. Rows enter through fromJson or through the constructor, and both must apply the
 * same rules for blank names and types. The time checks compare exact text, so they rest on
 * RecordTime keeping the form in which a time was given.
 */
#include "core/errors/app_error.h"
#include "features/account/models/account_model.h"

#include <QJsonDocument>
#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8), set by the test registration.
namespace {

// Malformed JSON gives an empty object here, not an error, so a typo in a literal shows up later
// as missing fields.
QJsonObject row(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestAccountModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsCurrencyWithDefault_data();
    void readsCurrencyWithDefault();
    void keepsTimesAsParsed();
    void refusesBlankNameOrType_data();
    void refusesBlankNameOrType();
    void writesRow();
};

void TestAccountModel::readsCurrencyWithDefault_data()
{
    QTest::addColumn<QByteArray>("currency"); // the key and value as they appear in the row, or empty
    QTest::addColumn<QString>("expected");

    // A missing key and an explicit null are treated alike: both fall back to CNY.
    QTest::newRow("absent") << QByteArray() << "CNY";
    QTest::newRow("null") << QByteArray(R"(, "currency": null)") << "CNY";
    QTest::newRow("given") << QByteArray(R"(, "currency": "USD")") << "USD";
}

void TestAccountModel::readsCurrencyWithDefault()
{
    QFETCH(QByteArray, currency);
    QFETCH(QString, expected);

    // The column brings its own leading comma, so an empty one still leaves valid JSON. For the
    // last row the text ends in "balance": -250, "currency": "USD"}.
    const auto model = AccountModel::fromJson(
        row(R"({"id": 4, "name": "招商银行", "type": "default", "balance": -250)" + currency + "}"));
    QCOMPARE(model.id(), std::optional<qint64>(4));
    QCOMPARE(model.name(), QStringLiteral("招商银行"));
    QCOMPARE(model.balance(), -250.0);
    QCOMPARE(model.currency(), expected);
}

void TestAccountModel::keepsTimesAsParsed()
{
    // Milliseconds times 1000 give microseconds. Taken before the parse and cut to whole
    // milliseconds, this value cannot exceed a time the model fills in afterwards unless the clock
    // is set back.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const auto model = AccountModel::fromJson(row(R"({"name": "现金", "type": "cash", "balance": 0,
        "created_time": "2025-03-07T13:05:00.5Z"})"));
    // Unlike the `time` of a transaction, the account's times are not moved to local time.
    QCOMPARE(model.createdTime().toIsoText(), QStringLiteral("2025-03-07T13:05:00.500Z"));
    // The row has no updated_time, so the model is expected to fill in the current moment, as
    // local time.
    QVERIFY(model.updatedTime().microsecondsSinceEpoch() >= before);
    QCOMPARE(model.updatedTime().dateTime().timeSpec(), Qt::LocalTime);
}

void TestAccountModel::refusesBlankNameOrType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << ""
                                << "default"
                                << "Account name cannot be empty.";
    QTest::newRow("blank name") << " \t "
                                << "default"
                                << "Account name cannot be empty.";
    // U+3000 is the wide space typed with Chinese input methods. Unicode-aware trimming removes
    // it, whereas a check for ASCII blanks would let it through.
    QTest::newRow("ideographic space name") << QStringLiteral("\u3000") << "default"
                                            << "Account name cannot be empty.";
    QTest::newRow("blank type") << "现金"
                                << "  "
                                << "Account type cannot be empty.";
    // Fixes the order of the checks: with both fields blank, the name is the one reported.
    QTest::newRow("both blank: name first") << ""
                                            << ""
                                            << "Account name cannot be empty.";
}

void TestAccountModel::refusesBlankNameOrType()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, message);

    // The balance is given so that a blank name or type is the sole reason to refuse the row.
    QJsonObject input = row(R"({"balance": 1})");
    input.insert(QStringLiteral("name"), name);
    input.insert(QStringLiteral("type"), type);

    // The same check guards construction in the program and rows read from the backend.
    const std::function<void()> attempts[] = {
        [&] { AccountModel({.name = name, .type = type}); },
        [&] { AccountModel::fromJson(input); },
    };
    for (const auto &attempt : attempts) {
        try {
            attempt();
            // Reached only when the attempt did not throw. QFAIL leaves the test function, so the
            // second attempt is then not tried.
            QFAIL("a blank account was accepted");
        } catch (const AppError &error) {
            QCOMPARE(error.kind(), AppError::Kind::InvalidArgument);
            QCOMPARE(error.message(), message);
        }
    }
}

void TestAccountModel::writesRow()
{
    // The text names no zone, so it is taken as it stands, and toJson must write it back without a
    // zone, with milliseconds added.
    const auto created = RecordTime::fromIsoText(u"2025-03-07T21:05:00");
    const auto model = AccountModel({.name = QStringLiteral("支付宝"),
                                     .type = QStringLiteral("default"),
                                     .balance = 250.5,
                                     .createdTime = created,
                                     .updatedTime = created});
    // Whole objects are compared, so this also proves that a model without an id writes no "id"
    // key. The currency was not passed to the constructor and appears as the default CNY.
    QCOMPARE(model.toJson(), row(R"({"name": "支付宝", "type": "default", "balance": 250.5, "currency": "CNY",
        "created_time": "2025-03-07T21:05:00.000", "updated_time": "2025-03-07T21:05:00.000"})"));
}

QTEST_GUILESS_MAIN(TestAccountModel)
#include "tst_account_model.moc"
