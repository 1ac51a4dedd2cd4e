#include "qml_harness.h"

#include "await_result.h"
#include "core/router/app_router.h"
#include "core/state/app_container.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/transaction/controller/transactions_provider.h"

#include <QQmlProperty>
#include <QTest>

// The entry screen and the transaction list driven by clicks and keys against the real
// embedded backend.
class TestTransactionEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    QString text(const QString &objectName)
    {
        QQuickItem *item = h->waitFor(objectName);
        return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString();
    }

    double balanceOf(qint64 id)
    {
        for (const AccountModel &account : h->root().container()->accountsProvider()->value()) {
            if (account.id() == id)
                return account.balance();
        }
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("ledger@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
    }
    void cleanup() { h.reset(); }

    void expenseTypedOnKeypadAppearsInListAndMovesBalance()
    {
        const auto created = awaitResult(h->root().container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 100})));
        QVERIFY(std::holds_alternative<qint64>(created));
        const qint64 accountId = std::get<qint64>(created);
        QTRY_COMPARE(balanceOf(accountId), 100.0);

        h->root().router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->waitFor(QStringLiteral("emptyView")));
        QVERIFY(h->click(QStringLiteral("newTransactionButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_transaction"));
        QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("记一笔"));

        // Keypad clicks, then the physical keyboard.
        QVERIFY(h->click(QStringLiteral("key_1")));
        QVERIFY(h->click(QStringLiteral("key_2")));
        QTest::keyClick(h->window(), Qt::Key_Period);
        QTest::keyClick(h->window(), Qt::Key_5);
        QTest::keyClick(h->window(), Qt::Key_7);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥12.57"));
        QTest::keyClick(h->window(), Qt::Key_Backspace);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥12.5"));

        // Saving without an account is refused.
        QVERIFY(h->click(QStringLiteral("saveButton")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("请选择支出账户")));

        QVERIFY(h->click(QStringLiteral("accountBox")));
        QVERIFY(h->waitFor(QStringLiteral("pickerRow_招商银行")));
        QCOMPARE(text(QStringLiteral("pickerTitle")), QStringLiteral("选择支出账户"));
        QVERIFY(h->click(QStringLiteral("pickerRow_招商银行")));
        QTRY_VERIFY(!h->find(QStringLiteral("pickerRow_招商银行")));
        QVERIFY(h->click(QStringLiteral("categoryChip_餐饮")));

        QVERIFY(h->click(QStringLiteral("saveButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("记账成功！")));

        // The list shows the new card under today's header, and the balance has moved.
        QTRY_VERIFY(h->find(QStringLiteral("card_1")));
        QTRY_COMPARE(balanceOf(accountId), 87.5);
        const auto &transactions = h->root().container()->transactionsProvider()->value();
        QCOMPARE(transactions.size(), 1);
        QCOMPARE(transactions.first().category(), std::optional<QString>(QStringLiteral("餐饮")));
        QCOMPARE(transactions.first().amount(), 12.5);
    }

    void escapeClosesTheEntryScreenWithoutSaving()
    {
        h->root().router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->waitFor(QStringLiteral("emptyView")));
        h->root().router()->push(QStringLiteral("/add_transaction"));
        QVERIFY(h->waitFor(QStringLiteral("key_5")));
        QTest::keyClick(h->window(), Qt::Key_5);
        QTest::keyClick(h->window(), Qt::Key_Escape);
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QVERIFY(h->waitFor(QStringLiteral("emptyView")));
    }
};

QTEST_MAIN(TestTransactionEntry)
#include "test_transaction_entry.moc"
