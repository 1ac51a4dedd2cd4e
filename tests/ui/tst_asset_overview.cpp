#include "asset_ui_helpers.h"

#include "core/router/app_router.h"

using namespace AssetUi;

// The asset overview and the account editor in the real window against the embedded backend.
class TestAssetOverview : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(openOverview(*h));
    }
    void cleanup() { h.reset(); }

    void accountCreatedInTheEditorRaisesNetWorth()
    {
        QVERIFY(storeAccount(*h, QStringLiteral("现金"), 100.5));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE5100.50")));

        QVERIFY(h->click(QStringLiteral("addButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_account"));
        QVERIFY(waitForText(*h, QStringLiteral("editorTitle"), QStringLiteral("添加账户")));
        QVERIFY(h->type(QStringLiteral("accountNameFieldInput"), QStringLiteral("工资卡")));
        QVERIFY(h->type(QStringLiteral("accountBalanceFieldInput"), QStringLiteral("2000")));
        QVERIFY(h->click(QStringLiteral("saveAccountButton")));

        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE52100.50")));
        QCOMPARE(h->text(QStringLiteral("cashTotalText")), QStringLiteral("\uFFE52100.50"));
        QCOMPARE(h->text(QStringLiteral("investmentTotalText")), QStringLiteral("\uFFE50.00"));
        QVERIFY(h->waitFor(QStringLiteral("accountCard_工资卡")));
    }

    void fieldChecksKeepTheEditorOpen()
    {
        QVERIFY(h->click(QStringLiteral("addButton")));
        QVERIFY(h->type(QStringLiteral("accountNameFieldInput"), QStringLiteral("工资卡")));
        QVERIFY(h->type(QStringLiteral("accountBalanceFieldInput"), QStringLiteral("abc")));
        QVERIFY(h->click(QStringLiteral("saveAccountButton")));
        QVERIFY(waitForText(*h, QStringLiteral("accountBalanceFieldError"), QStringLiteral("请输入有效的数字")));
        QCOMPARE(h->location(), QStringLiteral("/add_account"));
    }

    // A tapped card opens its editor; cancelling the delete keeps it, confirming removes it.
    void editAndDeleteFromTheCard()
    {
        QVERIFY(storeAccount(*h, QStringLiteral("招商银行信用卡"), -300));
        QVERIFY(h->click(QStringLiteral("accountCard_招商银行信用卡")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_account"));
        QVERIFY(waitForText(*h, QStringLiteral("editorTitle"), QStringLiteral("编辑账户")));
        QCOMPARE(h->text(QStringLiteral("accountBalanceFieldInput")), QStringLiteral("-300.0"));

        QVERIFY(h->click(QStringLiteral("deleteAccountButton")));
        QVERIFY(h->click(QStringLiteral("deleteAccountDialogCancel")));
        QTRY_VERIFY(!h->find(QStringLiteral("deleteAccountDialogCancel")));
        QCOMPARE(h->location(), QStringLiteral("/add_account"));

        QVERIFY(h->click(QStringLiteral("deleteAccountButton")));
        QVERIFY(h->click(QStringLiteral("deleteAccountDialogConfirm")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("已删除账户: 招商银行信用卡")));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE50.00")));
    }

    void addButtonFollowsTheTab()
    {
        QVERIFY(h->click(QStringLiteral("investmentTab")));
        QVERIFY(h->waitFor(QStringLiteral("investmentsEmpty")));
        QVERIFY(h->click(QStringLiteral("addButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_investment"));
        h->root().router()->pop();
        QTRY_COMPARE(h->location(), QStringLiteral("/"));

        QVERIFY(h->click(QStringLiteral("cashTab")));
        QVERIFY(h->click(QStringLiteral("addButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_account"));
    }
};

QTEST_MAIN(TestAssetOverview)
#include "tst_asset_overview.moc"
