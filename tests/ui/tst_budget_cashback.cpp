#include "qml_harness.h"

#include "app/app_container.h"
#include "await_result.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QQmlProperty>
#include <QTest>

// The budget and cashback tabs and their forms in the real window against the embedded
// backend: what the user sets or books shows on the cards, the banner and the balances.
class TestBudgetCashback : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    bool showsText(const QString &objectName, const QString &text)
    {
        const bool shown = h->waitUntil([&] { return h->text(objectName) == text; });
        if (!shown)
            qWarning().noquote() << objectName << "shows" << h->text(objectName) << "instead of" << text;
        return shown;
    }

    double balanceOf(qint64 id)
    {
        for (const AccountModel &account : h->root().container()->accountsProvider()->value()) {
            if (account.id() == id)
                return account.balance();
        }
        return -1;
    }

    std::optional<qint64> storeAccount(const QString &name, double balance)
    {
        const auto created = awaitResult(h->root().container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = name, .type = QStringLiteral("储蓄卡"), .balance = balance})));
        if (!std::holds_alternative<qint64>(created))
            return std::nullopt;
        return std::get<qint64>(created);
    }

    // A transaction of today, stored as the entry screen stores it; its id.
    std::optional<qint64> storeTransaction(const QString &type, qint64 accountId, double amount)
    {
        const bool expense = type == TransactionTypes::expense;
        const TransactionModel entry({.fromAccount = expense ? std::optional(accountId) : std::nullopt,
                                      .toAccount = expense ? std::nullopt : std::optional(accountId),
                                      .amount = amount,
                                      .type = type,
                                      .category = expense ? QStringLiteral("餐饮") : QStringLiteral("工资"),
                                      .time = RecordTime(QDateTime::currentDateTime())});
        const auto stored = awaitResult(
            h->root().container()->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, entry));
        if (!std::holds_alternative<TransactionModel>(stored))
            return std::nullopt;
        return std::get<TransactionModel>(stored).id();
    }

    // Opens the drop-down and picks its entry at this position.
    bool chooseFromDropDown(const QString &objectName, int index)
    {
        return h->click(objectName + QStringLiteral("Box")) &&
            h->click(objectName + QStringLiteral("Option_%1").arg(index)) &&
            h->waitUntil([&] { return !h->find(objectName + QStringLiteral("Option_%1").arg(index)); });
    }

    // Sets a budget for the current month through the editor opened from the budget tab.
    bool setBudgetInEditor(const QString &limit)
    {
        h->root().router()->go(QStringLiteral("/budgets"));
        if (!h->click(QStringLiteral("setBudgetButton")) ||
            !showsText(QStringLiteral("editorTitle"), QStringLiteral("设置月度预算")))
            return false;
        return chooseFromDropDown(QStringLiteral("budgetAccount"), 0) &&
            h->type(QStringLiteral("budgetLimitFieldInput"), limit) && h->click(QStringLiteral("saveBudgetButton")) &&
            h->waitUntil([&] { return h->location() == QStringLiteral("/budgets"); });
    }

    // Shows the pointer over the item, so that controls shown on hover appear.
    void hover(const QString &objectName)
    {
        QQuickItem *item = h->waitFor(objectName);
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(h->window(), centre + QPoint(1, 0));
        QTest::mouseMove(h->window(), centre);
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("budget@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
    }
    void cleanup() { h.reset(); }

    // A budget set in the editor gets its card; an expense on its account moves the card with
    // no other action.
    void budgetCardFollowsTheLedger()
    {
        const auto account = storeAccount(QStringLiteral("招商银行"), 5000);
        QVERIFY(account);
        QTRY_COMPARE(balanceOf(*account), 5000.0);
        h->root().router()->go(QStringLiteral("/budgets"));
        QVERIFY(h->waitFor(QStringLiteral("noBudgetsView")));

        QVERIFY(setBudgetInEditor(QStringLiteral("1000")));
        QVERIFY(showsText(QStringLiteral("budgetAccountName"), QStringLiteral("招商银行")));
        QCOMPARE(h->text(QStringLiteral("budgetLimit")), QStringLiteral("¥ 1000.00"));
        QCOMPARE(h->text(QStringLiteral("budgetUsed")), QStringLiteral("¥ 0.00"));
        QVERIFY(!h->find(QStringLiteral("budgetStatusText")));

        QVERIFY(storeTransaction(TransactionTypes::expense, *account, 720));
        QVERIFY(showsText(QStringLiteral("budgetUsed"), QStringLiteral("¥ 720.00")));
        QCOMPARE(h->text(QStringLiteral("budgetRemaining")), QStringLiteral("¥ 280.00"));
        QVERIFY(showsText(QStringLiteral("budgetStatusText"), QStringLiteral("预算告急！剩余不足30%。")));
    }

    // The editor's checks keep it open; Escape and the back arrow leave it.
    void budgetEditorChecksAndWaysBack()
    {
        QVERIFY(storeAccount(QStringLiteral("招商银行"), 5000));
        h->root().router()->go(QStringLiteral("/budgets"));
        QVERIFY(h->click(QStringLiteral("setBudgetButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_budget"));
        QVERIFY(h->waitFor(QStringLiteral("budgetAccountBox")));
        QVERIFY(h->type(QStringLiteral("budgetLimitFieldInput"), QStringLiteral("250")));
        QVERIFY(h->click(QStringLiteral("saveBudgetButton")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("请选择一个账户")));
        QCOMPARE(h->location(), QStringLiteral("/add_budget"));

        QTest::keyClick(h->window(), Qt::Key_Escape);
        QTRY_COMPARE(h->location(), QStringLiteral("/budgets"));

        QVERIFY(h->click(QStringLiteral("setBudgetButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_budget"));
        QVERIFY(h->click(QStringLiteral("backButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/budgets"));
    }

    // A cashback booked from the list's action sheet shows in the banner, raises the balance
    // and lowers the budget's usage; deleting it from the tab puts all three back.
    void cashbackBookedAndDeleted()
    {
        const auto account = storeAccount(QStringLiteral("招商银行"), 1000);
        QVERIFY(account);
        QTRY_COMPARE(balanceOf(*account), 1000.0);
        QVERIFY(setBudgetInEditor(QStringLiteral("500")));
        const auto expense = storeTransaction(TransactionTypes::expense, *account, 100);
        QVERIFY(expense);
        QVERIFY(showsText(QStringLiteral("budgetUsed"), QStringLiteral("¥ 100.00")));

        h->root().router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->click(QStringLiteral("card_1")));
        QVERIFY(h->click(QStringLiteral("cashbackAction")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_cashback?expenseId=%1").arg(*expense));
        QVERIFY(showsText(QStringLiteral("editorTitle"), QStringLiteral("录入返现 (单号 #%1)").arg(*expense)));
        QVERIFY(chooseFromDropDown(QStringLiteral("cashbackAccount"), 0));
        QVERIFY(h->type(QStringLiteral("cashbackAmountFieldInput"), QStringLiteral("12.5")));
        QVERIFY(h->click(QStringLiteral("saveCashbackButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QTRY_COMPARE(balanceOf(*account), 912.5);

        h->root().router()->go(QStringLiteral("/cashbacks"));
        QVERIFY(showsText(QStringLiteral("monthTotal"), QStringLiteral("12.50")));
        QCOMPARE(h->text(QStringLiteral("runningTotal")), QStringLiteral("12.50"));
        QCOMPARE(h->text(QStringLiteral("cashbackRowTitle")), QStringLiteral("来自支出单号 #%1 的返现").arg(*expense));
        QCOMPARE(h->text(QStringLiteral("cashbackRowAmount")), QStringLiteral("+ 12.50"));
        h->root().router()->go(QStringLiteral("/budgets"));
        QVERIFY(showsText(QStringLiteral("budgetUsed"), QStringLiteral("¥ 87.50")));

        // The delete button shown under the mouse asks first; a no keeps the record.
        h->root().router()->go(QStringLiteral("/cashbacks"));
        hover(QStringLiteral("cashbackRow_0"));
        QVERIFY(h->click(QStringLiteral("cashbackDeleteButton_0")));
        QVERIFY(h->click(QStringLiteral("deleteCashbackDialogCancel")));
        QTRY_VERIFY(!h->find(QStringLiteral("deleteCashbackDialogCancel")));
        QVERIFY(h->find(QStringLiteral("cashbackRow_0")));

        hover(QStringLiteral("cashbackRow_0"));
        QVERIFY(h->click(QStringLiteral("cashbackDeleteButton_0")));
        QVERIFY(h->click(QStringLiteral("deleteCashbackDialogConfirm")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("已删除返现并回退资金")));
        QVERIFY(h->waitFor(QStringLiteral("cashbackEmptyView")));
        QVERIFY(showsText(QStringLiteral("runningTotal"), QStringLiteral("0.00")));
        // Back to the balance after the expense alone.
        QTRY_COMPARE(balanceOf(*account), 900.0);
        h->root().router()->go(QStringLiteral("/budgets"));
        QVERIFY(showsText(QStringLiteral("budgetUsed"), QStringLiteral("¥ 100.00")));
    }

    // A cashback for an income is refused by the ledger: the message says why, the form and
    // its values stay, and Escape leaves it.
    void cashbackForANonExpenseKeepsTheForm()
    {
        const auto account = storeAccount(QStringLiteral("招商银行"), 1000);
        QVERIFY(account);
        const auto income = storeTransaction(TransactionTypes::income, *account, 300);
        QVERIFY(income);
        h->root().router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->waitFor(QStringLiteral("card_1")));
        h->root().router()->push(QStringLiteral("/add_cashback?expenseId=%1").arg(*income));
        QVERIFY(chooseFromDropDown(QStringLiteral("cashbackAccount"), 0));
        QVERIFY(h->type(QStringLiteral("cashbackAmountFieldInput"), QStringLiteral("5")));
        QVERIFY(h->click(QStringLiteral("saveCashbackButton")));

        QTRY_VERIFY(!h->messages().isEmpty());
        const QString shown = h->messages().constLast();
        QVERIFY2(shown.startsWith(QStringLiteral("错误: ")) && shown.contains(QStringLiteral("Not an expense")),
                 qPrintable(shown));
        QCOMPARE(h->location(), QStringLiteral("/add_cashback?expenseId=%1").arg(*income));
        QCOMPARE(h->text(QStringLiteral("cashbackAmountFieldInput")), QStringLiteral("5"));
        QTRY_VERIFY(h->find(QStringLiteral("saveCashbackButton"))->isEnabled());

        QTest::keyClick(h->window(), Qt::Key_Escape);
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
    }
};

QTEST_MAIN(TestBudgetCashback)
#include "tst_budget_cashback.moc"
