/*
 * Checks the conversion between an investment's JSON row and `InvestmentModel` in both directions.
 * Each row is given as JSON text and parsed by `row`, so a value reaches `fromJson` with the JSON
 * type it has in the text. Reading is checked through the accessors, writing by comparing whole
 * objects, and refusal by the kind and message of the thrown `AppError`.
 */
#include "core/errors/app_error.h"
#include "features/investment/models/investment_model.h"

#include <QJsonDocument>
#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8), set by the test registration.
namespace {

// Text that does not parse gives an empty object here, not an error, so a typo in a test's JSON
// shows up as missing keys.
QJsonObject row(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestInvestmentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRow();
    void writesOnlyFilledNullableKeys();
    void refusesSharesAsText();
};

void TestInvestmentModel::readsRow()
{
    const auto model = InvestmentModel::fromJson(row(R"({"id": 8, "name": "沪深300", "type": "fund",
        "cost": 5000, "current_value": 5230.5, "update_time": "2025-03-07T21:05:00+08:00",
        "fund_code": "110020", "shares": 100})"));
    QCOMPARE(model.id(), std::optional<qint64>(8));
    QCOMPARE(model.cost(), 5000.0);
    QCOMPARE(model.currentValue(), 5230.5);
    QCOMPARE(model.fundCode(), std::optional<QString>(QStringLiteral("110020")));
    QCOMPARE(model.shares(), std::optional<double>(100.0));
    // `update_time` keeps the zone it was written with.
    QCOMPARE(model.updateTime().toIsoText(), QStringLiteral("2025-03-07T21:05:00.000+08:00"));

    // Keys that are present but null must read as none. The row also leaves out `id` and
    // `update_time`, and `fromJson` has to accept that.
    const auto bare = InvestmentModel::fromJson(row(R"({"name": "余额宝", "type": "financial_product",
        "cost": 1000, "current_value": 1003.2, "fund_code": null, "shares": null})"));
    QCOMPARE(bare.fundCode(), std::nullopt);
    QCOMPARE(bare.shares(), std::nullopt);
}

void TestInvestmentModel::writesOnlyFilledNullableKeys()
{
    const auto time = RecordTime::fromIsoText(u"2025-03-07T21:05:00");
    const auto bare = InvestmentModel({.name = QStringLiteral("余额宝"),
                                       .type = QStringLiteral("financial_product"),
                                       .cost = 1000,
                                       .currentValue = 1003.2,
                                       .updateTime = time});
    // Whole objects are compared, so an extra `id`, `fund_code` or `shares` key fails the test
    // even if it holds null. A time read without a zone is written without one and gains
    // milliseconds: `21:05:00` becomes `21:05:00.000`.
    QCOMPARE(bare.toJson(), row(R"({"name": "余额宝", "type": "financial_product", "cost": 1000,
        "current_value": 1003.2, "update_time": "2025-03-07T21:05:00.000"})"));

    const auto fund = InvestmentModel({.id = 8,
                                       .name = QStringLiteral("沪深300"),
                                       .type = QStringLiteral("fund"),
                                       .cost = 5000,
                                       .currentValue = 5230.5,
                                       .updateTime = time,
                                       .fundCode = QStringLiteral("110020"),
                                       .shares = 1523.37});
    QCOMPARE(fund.toJson(), row(R"({"id": 8, "name": "沪深300", "type": "fund", "cost": 5000,
        "current_value": 5230.5, "update_time": "2025-03-07T21:05:00.000", "fund_code": "110020",
        "shares": 1523.37})"));
}

void TestInvestmentModel::refusesSharesAsText()
{
    try {
        InvestmentModel::fromJson(row(R"({"name": "沪深300", "type": "fund", "cost": 5000,
            "current_value": 5230.5, "shares": "100"})"));
        // Reached only if `fromJson` returns normally.
        QFAIL("the row was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Format);
        QCOMPARE(error.message(), QStringLiteral(R"(investments row: key "shares" must be a number)"));
    }
}

QTEST_GUILESS_MAIN(TestInvestmentModel)
#include "tst_investment_model.moc"
