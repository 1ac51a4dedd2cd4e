/*
 * Checks that cashback rows are read from JSON into models and written back, with UTC times turned
 * into local ones and a missing key refused by name.
 */
#include "core/errors/app_error.h"
#include "features/cashback/models/cashback_model.h"

#include <QJsonDocument>
#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8), set by the test registration.
namespace {

QJsonObject row(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestCashbackModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRowWithLocalTime();
    void refusesMissingReference();
    void writesRow();
};

void TestCashbackModel::readsRowWithLocalTime()
{
    const auto model = CashbackModel::fromJson(row(R"({"id": 5, "expense_transaction_id": 42,
        "cashback_amount": 3, "receive_account": 2, "time": "2025-03-31T16:30:00Z"})"));
    QCOMPARE(model.id(), std::optional<qint64>(5));
    QCOMPARE(model.expenseTransactionId(), 42);
    QCOMPARE(model.cashbackAmount(), 3.0);
    QCOMPARE(model.receiveAccount(), 2);
    // 16:30 UTC plus eight hours is 00:30 on the next day, which also moves the record from March
    // into April. Without the fixed time zone this would fail elsewhere.
    QCOMPARE(model.time().toIsoText(), QStringLiteral("2025-04-01T00:30:00.000"));
    QCOMPARE(model.time().monthKey(), QStringLiteral("2025-04"));
}

void TestCashbackModel::refusesMissingReference()
{
    try {
        CashbackModel::fromJson(row(R"({"expense_transaction_id": 42, "cashback_amount": 3})"));
        // Reached only if nothing was thrown; it fails the test and returns.
        QFAIL("the row was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Format);
        // The row lacks "time" as well, but the error names the receiving account.
        QCOMPARE(error.message(), QStringLiteral(R"(cashback_records row: key "receive_account" is missing)"));
    }
}

void TestCashbackModel::writesRow()
{
    const auto model = CashbackModel({.expenseTransactionId = 42,
                                      .cashbackAmount = 3.5,
                                      .receiveAccount = 2,
                                      .time = RecordTime::fromIsoText(u"2025-03-07T21:05:00.250")});
    // A model without an id writes no "id" key, and the time goes out as local text with
    // milliseconds and no zone. Key order does not matter when JSON objects are compared.
    QCOMPARE(model.toJson(), row(R"({"expense_transaction_id": 42, "cashback_amount": 3.5,
                                     "receive_account": 2, "time": "2025-03-07T21:05:00.250"})"));
}

QTEST_GUILESS_MAIN(TestCashbackModel)
#include "tst_cashback_model.moc"
