/*
 * Checks how a budget row in JSON becomes a model and goes back again. A small helper parses
 * literal JSON for fromJson; good rows are compared field by field and written out with toJson,
 * while bad rows must be refused with a Format error whose message names the key.
 */
#include "core/errors/app_error.h"
#include "features/budget/models/budget_model.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Text that does not parse gives an empty object, so a typo in a literal shows up as a missing key
// and not as a parse error.
QJsonObject row(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestBudgetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndWritesRow();
    void refusesMissingOrMistypedKeys_data();
    void refusesMissingOrMistypedKeys();
};

void TestBudgetModel::readsAndWritesRow()
{
    const QJsonObject input = row(R"({"id": 12, "month": "2025-03", "account_id": 3,
                                      "limit_amount": 2000, "used_amount": 150.25})");
    const auto model = BudgetModel::fromJson(input);
    QCOMPARE(model.id(), std::optional<qint64>(12));
    QCOMPARE(model.month(), QStringLiteral("2025-03"));
    QCOMPARE(model.accountId(), 3);
    QCOMPARE(model.limitAmount(), 2000.0);
    QCOMPARE(model.usedAmount(), 150.25);
    QCOMPARE(model.toJson(), input);

    const auto fresh = BudgetModel({.month = QStringLiteral("2025-04"), .accountId = 3, .limitAmount = 800});
    // A model without an id writes no id key at all, not a null, while the unset used amount is
    // written as 0.
    QCOMPARE(fresh.toJson(), row(R"({"month": "2025-04", "account_id": 3, "limit_amount": 800, "used_amount": 0})"));
}

void TestBudgetModel::refusesMissingOrMistypedKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // Each row breaks exactly one key, so the expected message does not depend on the order in
    // which the keys are read.
    QTest::newRow("account missing") << QByteArray(R"({"month": "2025-03", "limit_amount": 1, "used_amount": 0})")
                                     << R"(budgets row: key "account_id" is missing)";
    // A null counts as a wrong type and not as a missing key, hence the different message.
    QTest::newRow("account null")
        << QByteArray(R"({"month": "2025-03", "account_id": null, "limit_amount": 1, "used_amount": 0})")
        << R"(budgets row: key "account_id" must be an integer)";
    QTest::newRow("month as number")
        << QByteArray(R"({"month": 202503, "account_id": 3, "limit_amount": 1, "used_amount": 0})")
        << R"(budgets row: key "month" must be a text)";
    QTest::newRow("used amount missing") << QByteArray(R"({"month": "2025-03", "account_id": 3, "limit_amount": 1})")
                                         << R"(budgets row: key "used_amount" is missing)";
}

void TestBudgetModel::refusesMissingOrMistypedKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);

    try {
        BudgetModel::fromJson(row(json));
        // Reached only when fromJson throws nothing; QFAIL records the failure and returns from
        // the test.
        QFAIL("the row was accepted");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Format);
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestBudgetModel)
#include "tst_budget_model.moc"
