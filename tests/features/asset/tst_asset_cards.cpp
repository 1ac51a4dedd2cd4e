/*
 * Checks the card texts and colours at two levels: directly through the free functions for account
 * colour and profit, and through the two list models that hand such texts to a view by role. The
 * function tests are table driven: a slot ending in _data lists the rows, and the slot of the same
 * name runs once for each. The model tests fill a model with literal records and read single cells
 * back. Results are compared at once, without waiting.
 */
#include "features/asset/view/account_card_list_model.h"
#include "features/asset/view/asset_card_rules.h"
#include "features/asset/view/investment_card_list_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

// The texts and colours of the cards on the asset overview's two tabs.
class TestAssetCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accountColourFollowsTheFirstKeyword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("支付宝") << "支付宝" << QRgb(0xFF1E88E5);
        QTest::newRow("微信零钱") << "微信零钱" << QRgb(0xFF43A047);
        QTest::newRow("招商银行信用卡") << "招商银行信用卡" << QRgb(0xFFD32F2F);
        QTest::newRow("建行储蓄卡") << "建行储蓄卡" << QRgb(0xFF0D47A1);
        QTest::newRow("农行储蓄卡") << "农行储蓄卡" << QRgb(0xFF00796B);
        QTest::newRow("工行工资卡") << "工行工资卡" << QRgb(0xFFB71C1C);
        // Has the same colour as 工行 above, so this row shows that 中行 is recognised but not which
        // of the two keywords matched.
        QTest::newRow("中行") << "中行" << QRgb(0xFFB71C1C);
        QTest::newRow("交行信用卡") << "交行信用卡" << QRgb(0xFF283593);
        QTest::newRow("现金") << "现金" << QRgb(0xFFFB8C00);
        // A name without a keyword gets the neutral 0xFF424242, in Chinese and in Latin script
        // alike.
        QTest::newRow("no keyword") << "我的钱包" << QRgb(0xFF424242);
        QTest::newRow("latin name") << "PayPal" << QRgb(0xFF424242);
        // With two keywords the earlier row of the rule wins, wherever they stand in the name.
        QTest::newRow("微信 before 支付") << "微信支付" << QRgb(0xFF1E88E5);
        // 现金 stands first in the text, yet the result is the 0xFFD32F2F of 招商 and not the
        // 0xFFFB8C00 of 现金.
        QTest::newRow("现金 before 招商") << "现金(招商)" << QRgb(0xFFD32F2F);
        QTest::newRow("建行 and 交行") << "交行转建行" << QRgb(0xFF0D47A1);
    }
    void accountColourFollowsTheFirstKeyword()
    {
        QFETCH(QString, name);
        QFETCH(QRgb, color);
        // The compared value includes alpha, so the expected colours need their leading FF.
        QCOMPARE(getAccountColor(name).rgba(), color);
    }

    // A gain or no change is red with a plus sign, a loss green with its minus sign.
    void profitChip_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("currentValue");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("no change") << 1000.0 << 1000.0 << "+0.00" << QRgb(0xFFE53935);
        QTest::newRow("gain") << 5000.0 << 5230.5 << "+230.50" << QRgb(0xFFE53935);
        QTest::newRow("loss") << 1000.0 << 950.0 << "-50.00" << QRgb(0xFF43A047);
        // 9.99 - 10.0 is about -0.01, which survives rounding to two decimals and so keeps its
        // minus sign and the green.
        QTest::newRow("loss of a cent") << 10.0 << 9.99 << "-0.01" << QRgb(0xFF43A047);
        // Sign and colour follow the amount as shown: what reads 0.00 is no change.
        QTest::newRow("loss under half a cent") << 10.0 << 9.996 << "+0.00" << QRgb(0xFFE53935);
        // The difference is 0.004 here and -0.004 in the row above. Both round to zero, and the
        // pair pins the two sides of it to the same text and colour.
        QTest::newRow("gain under half a cent") << 10.0 << 10.004 << "+0.00" << QRgb(0xFFE53935);
    }
    void profitChip()
    {
        QFETCH(double, cost);
        QFETCH(double, currentValue);
        QFETCH(QString, text);
        QFETCH(QRgb, color);
        QCOMPARE(profitText(cost, currentValue), text);
        QCOMPARE(profitColor(cost, currentValue).rgba(), color);
    }

    void accountCardTexts()
    {
        AccountCardListModel model;
        // The tester has to be attached before the model is filled: it listens to the model's
        // signals and turns any breach of the item model contract during the change into a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setAccounts({
            AccountModel({.name = "工资卡", .type = "default", .balance = 250.5}),
            AccountModel({.name = "Chase", .type = "bank", .balance = -12.345, .currency = "USD"}),
        });
        QCOMPARE(model.rowCount(), 2);
        auto at = [&](int row, AccountCardListModel::Role role) { return model.data(model.index(row), role); };
        // The first account sets no currency and is shown in CNY. The second keeps its USD, and
        // its -12.345 is rounded to -12.35.
        QCOMPARE(at(0, AccountCardListModel::BalanceTextRole).toString(), QStringLiteral("250.50 CNY"));
        QCOMPARE(at(1, AccountCardListModel::BalanceTextRole).toString(), QStringLiteral("-12.35 USD"));
        QCOMPARE(at(1, AccountCardListModel::TypeRole).toString(), QStringLiteral("bank"));
    }

    void investmentCardTexts()
    {
        InvestmentCardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setInvestments({
            InvestmentModel(
                {.name = "沪深300", .type = "fund", .cost = 1000, .currentValue = 950, .fundCode = "005827"}),
            InvestmentModel(
                {.name = "银行理财", .type = "financial_product", .cost = 1, .currentValue = 1, .fundCode = ""}),
            InvestmentModel({.name = "茅台", .type = "stock", .cost = 1, .currentValue = 2}),
        });
        auto at = [&](int row, InvestmentCardListModel::Role role) { return model.data(model.index(row), role); };
        QCOMPARE(at(0, InvestmentCardListModel::ValueTextRole).toString(), QStringLiteral("\uFFE5950.00"));
        // 950 - 1000 gives -50.00. Unlike the value text above, the profit text carries no
        // currency sign.
        QCOMPARE(at(0, InvestmentCardListModel::ProfitTextRole).toString(), QStringLiteral("-50.00"));
        // The code is text, so its leading zeros must survive.
        QCOMPARE(at(0, InvestmentCardListModel::CodeRole).toString(), QStringLiteral("005827"));
        // An empty code and no code both give no chip.
        QCOMPARE(at(1, InvestmentCardListModel::CodeRole).toString(), QString());
        // This record leaves the code unset. A null QString equals an empty one in the comparison,
        // so both checks accept either form.
        QCOMPARE(at(2, InvestmentCardListModel::CodeRole).toString(), QString());
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAssetCards)
#include "tst_asset_cards.moc"
