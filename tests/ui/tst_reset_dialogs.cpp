/*
 * Walks through the destructive dialogs behind the overview's menu and checks both what the user
 * is told and what the overview shows afterwards. Each test starts with one account of 500 already
 * visible, so a later total of zero is a real change and not a page that has yet to load. The
 * reset has two paths, one through the running backend and one that clears local data after the
 * backend has been stopped.
 */
#include "asset_ui_helpers.h"

using namespace AssetUi;

// The reset, fallback and sign-out dialogs of the asset overview, against the embedded backend.
class TestResetDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    // Stops at the first step that fails and is true only once the confirmation field is there to
    // type in.
    bool openResetDialog()
    {
        return h->click(QStringLiteral("moreButton")) && h->click(QStringLiteral("menuReset")) &&
            h->waitFor(QStringLiteral("resetConfirmationField"));
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(openOverview(*h));
        QVERIFY(storeAccount(*h, QStringLiteral("现金"), 500));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE5500.00")));
    }
    void cleanup() { h.reset(); }

    void typedConfirmationResetsEverything()
    {
        QVERIFY(openResetDialog());
        QVERIFY(!enabled(*h, QStringLiteral("resetDialogConfirm")));
        // "确认" alone must not unlock the button; "清空" does, and the next test uses "确认清空".
        QVERIFY(h->type(QStringLiteral("resetConfirmationField"), QStringLiteral("确认")));
        QVERIFY(!enabled(*h, QStringLiteral("resetDialogConfirm")));
        QVERIFY(h->type(QStringLiteral("resetConfirmationField"), QStringLiteral("清空")));
        QTRY_VERIFY(enabled(*h, QStringLiteral("resetDialogConfirm")));
        QVERIFY(h->click(QStringLiteral("resetDialogConfirm")));

        QTRY_VERIFY(h->messages().contains(QStringLiteral("所有财务数据已清空，账户已恢复初始状态")));
        QTRY_VERIFY(!h->find(QStringLiteral("resetConfirmationField")));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE50.00")));
        // Read once without polling, so these totals have to be at zero as soon as the net worth
        // is.
        QCOMPARE(h->text(QStringLiteral("cashTotalText")), QStringLiteral("\uFFE50.00"));
        QCOMPARE(h->text(QStringLiteral("investmentTotalText")), QStringLiteral("\uFFE50.00"));
        // The account itself must be gone, not merely its balance.
        QVERIFY(h->waitFor(QStringLiteral("accountsEmpty")));
    }

    // With the backend gone the reset offers to clear only the device's snapshots; after that
    // the collections have nothing to show.
    void unreachableBackendOffersTheLocalClear()
    {
        // Stopped only after init has shown the account, so there is local data to clear.
        h->root().stopEmbeddedServer();
        QVERIFY(openResetDialog());
        QVERIFY(h->type(QStringLiteral("resetConfirmationField"), QStringLiteral("确认清空")));
        QVERIFY(h->click(QStringLiteral("resetDialogConfirm")));

        // Allows up to 20 seconds, because the offer appears only after the attempt to reach the
        // backend has failed.
        QVERIFY(h->waitFor(QStringLiteral("fallbackDialogConfirm"), 20000));
        QTRY_VERIFY(!h->find(QStringLiteral("resetConfirmationField")));
        // The fallback question takes the place of a failure message, so no message containing
        // "清空失败" may be there.
        QCOMPARE(h->messages().filter(QStringLiteral("清空失败")), QStringList());
        QVERIFY(h->click(QStringLiteral("fallbackDialogConfirm")));

        QTRY_VERIFY(h->messages().contains(QStringLiteral("已清空本地离线数据与缓存，界面已重置")));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE50.00")));
    }

    void signOutAsksFirst()
    {
        QVERIFY(h->click(QStringLiteral("moreButton")));
        QVERIFY(h->click(QStringLiteral("menuLogout")));
        QVERIFY(h->click(QStringLiteral("logoutDialogCancel")));
        // Gives a wrongly started sign-out time to change the location before it is compared.
        QTest::qWait(200);
        QCOMPARE(h->location(), QStringLiteral("/"));

        // The cancelled dialog has closed, so the way through the menu starts again.
        QVERIFY(h->click(QStringLiteral("moreButton")));
        QVERIFY(h->click(QStringLiteral("menuLogout")));
        QVERIFY(h->click(QStringLiteral("logoutDialogConfirm")));
        QTRY_COMPARE(h->location(), QStringLiteral("/login"));
    }
};

QTEST_MAIN(TestResetDialogs)
#include "tst_reset_dialogs.moc"
