/*
 * Checks how transactions are entered, listed, filtered, edited and deleted by sending clicks and
 * keys to the window and then reading the screen, the providers and the messages. Each test starts
 * signed up with an empty ledger; most of the stored data comes from storeLedger, which writes
 * through the repositories, past the interface. The row numbers and balances in the tests follow
 * from that fixture, so a change to its entries changes the expected values. Providers and screens
 * catch up asynchronously, which is why the tests wait for a balance, a row count or a location
 * before they go on.
 */
#include "qml_harness.h"

#include "app/app_container.h"
#include "await_result.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/cashback/controller/cashbacks_provider.h"
#include "features/cashback/repository/cashback_repository.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"

#include <QPointer>
#include <QQmlProperty>
#include <QTest>

// The entry screen and the transaction list driven by clicks and keys against the real
// embedded backend.
class TestTransactionEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    // The item's text once it is shown.
    QString text(const QString &objectName)
    {
        // The wait's result is not used: it only gives the item time to appear before its text is
        // read by name.
        h->waitFor(objectName);
        return h->text(objectName);
    }

    // Returns -1 while the account is not in the provider's list, a value no test expects, so a
    // retried comparison goes on until the account has arrived.
    double balanceOf(qint64 id)
    {
        for (const AccountModel &account : h->root().container()->accountsProvider()->value()) {
            if (account.id() == id)
                return account.balance();
        }
        return -1;
    }

    // Counts the date headers as well as the cards, and returns -1 if the list does not appear.
    int listRows()
    {
        QQuickItem *list = h->waitFor(QStringLiteral("transactionList"));
        return list ? QQmlProperty::read(list, QStringLiteral("count")).toInt() : -1;
    }

    // One account (1000) and, two and three days ago: 工资 +500 at 10:00 and 交通 -5 at 09:00,
    // then 餐饮 -30 at 12:00. The list's rows: header, 工资, 交通, header, 餐饮.
    struct Ledger
    {
        qint64 accountId = 0;
        qint64 mealId = 0;
    };
    // Returns nullopt at the first step that fails. QVERIFY cannot be used here because it leaves
    // the function with a plain return, so the calling test verifies the result. The stored
    // entries bring the balance to 1000 + 500 - 5 - 30 = 1465.
    std::optional<Ledger> storeLedger()
    {
        AppContainer *container = h->root().container();
        const auto created = awaitResult(container->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 1000})));
        if (!std::holds_alternative<qint64>(created))
            return std::nullopt;
        Ledger ledger{.accountId = std::get<qint64>(created)};
        // The date is read once, so all entries count back from the same day even if midnight
        // passes meanwhile.
        const QDate today = QDate::currentDate();
        const auto at = [today](int daysAgo, int hour) {
            return RecordTime(QDateTime(today.addDays(-daysAgo), QTime(hour, 0)));
        };
        const QList<TransactionModel> entries{
            TransactionModel({.toAccount = ledger.accountId,
                              .amount = 500,
                              .type = TransactionTypes::income,
                              .category = QStringLiteral("工资"),
                              .time = at(2, 10)}),
            TransactionModel({.fromAccount = ledger.accountId,
                              .amount = 5,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("交通"),
                              .time = at(2, 9)}),
            TransactionModel({.fromAccount = ledger.accountId,
                              .amount = 30,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("餐饮"),
                              .time = at(3, 12)}),
        };
        // The entries are saved one after another, each awaited, so that a failure ends the
        // fixture at once.
        for (const TransactionModel &entry : entries) {
            const auto stored =
                awaitResult(container->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, entry));
            if (!std::holds_alternative<TransactionModel>(stored))
                return std::nullopt;
            // The id exists only on the stored copy that the repository returns, not on the entry
            // built above.
            if (entry.category() == QStringLiteral("餐饮"))
                ledger.mealId = *std::get<TransactionModel>(stored).id();
        }
        return ledger;
    }

    // Taps the card in this row of the list and then an entry of its action sheet.
    bool chooseAction(int row, const QString &action)
    {
        // Rows count the headers too: in the storeLedger list 1 is 工资, 2 is 交通 and 4 is 餐饮, while
        // 0 and 3 are headers and have no card to tap.
        if (!h->click(QStringLiteral("card_%1").arg(row)))
            return false;
        // The sheet opens after the tap, so its entry is waited for before it is clicked. A false
        // result covers a missing card as well as a missing action.
        return h->waitFor(action) && h->click(action);
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("ledger@example.com"), QStringLiteral("secret-123")));
        // Signing up leads to the start page by itself; waiting for that keeps the redirect from
        // overtaking the navigation a test does next.
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
    }
    void cleanup() { h.reset(); }

    // Follows one expense from the first key to the stored record: 12.5 leaves an account of 100
    // with 87.5.
    void expenseTypedOnKeypadAppearsInListAndMovesBalance()
    {
        const auto created = awaitResult(h->root().container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 100})));
        QVERIFY(std::holds_alternative<qint64>(created));
        const qint64 accountId = std::get<qint64>(created);
        // The provider must know the account before the entry screen can offer it in the picker.
        QTRY_COMPARE(balanceOf(accountId), 100.0);

        h->root().router()->go(QStringLiteral("/transactions"));
        QVERIFY(h->waitFor(QStringLiteral("emptyView")));
        QVERIFY(h->click(QStringLiteral("newTransactionButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_transaction"));
        QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("记一笔"));

        // Keypad clicks, then the physical keyboard.
        QVERIFY(h->click(QStringLiteral("key_1")));
        // Clicked and typed keys feed the same amount: 1 and 2 from the keypad, then a period, 5
        // and 7 from the keyboard make 12.57, and Backspace takes off the 7.
        QVERIFY(h->click(QStringLiteral("key_2")));
        QTest::keyClick(h->window(), Qt::Key_Period);
        QTest::keyClick(h->window(), Qt::Key_5);
        QTest::keyClick(h->window(), Qt::Key_7);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥12.57"));
        QTest::keyClick(h->window(), Qt::Key_Backspace);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥12.5"));

        // Saving without an account is refused.
        QVERIFY(h->click(QStringLiteral("saveButton")));
        // The refusal leaves the screen open with its amount, so the test can go on to choose the
        // account.
        QTRY_VERIFY(h->messages().contains(QStringLiteral("请选择支出账户")));

        QVERIFY(h->click(QStringLiteral("accountBox")));
        QVERIFY(h->waitFor(QStringLiteral("pickerRow_招商银行")));
        QCOMPARE(text(QStringLiteral("pickerTitle")), QStringLiteral("选择支出账户"));
        QVERIFY(h->click(QStringLiteral("pickerRow_招商银行")));
        // The sheet must be gone before the next keys are sent, since they are meant for the
        // keypad behind it.
        QTRY_VERIFY(!h->find(QStringLiteral("pickerRow_招商银行")));
        // The keyboard goes back to the keypad once the sheet has closed.
        QTest::keyClick(h->window(), Qt::Key_Backspace);
        // Backspace took the 5 off 12.5 and this key puts it back, so the amount to be saved is
        // unchanged.
        QTest::keyClick(h->window(), Qt::Key_5);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥12.5"));
        // The row starts scrolled to the chosen chip, "其他" at its end; 餐饮 is the first.
        QQuickItem *chips = h->waitFor(QStringLiteral("categoryRow"));
        QVERIFY(chips);
        QQuickItem *other = h->waitFor(QStringLiteral("categoryChip_其他"));
        QVERIFY(other);
        // The chip's rectangle is mapped into the row's coordinates and must lie fully inside its
        // width. In a row 300 wide, a chip 50 wide at 240 ends at 290 and is in view; at 270 it
        // ends at 320 and is not.
        const auto otherInView = [chips, other] {
            const QRectF shown = other->mapRectToItem(chips, QRectF(0, 0, other->width(), other->height()));
            return shown.left() >= 0 && shown.right() <= chips->width();
        };
        QTRY_VERIFY(otherInView());
        // A positive offset shows that the row really scrolled and that the chips do not all fit
        // without it.
        QVERIFY(QQmlProperty::read(chips, QStringLiteral("contentX")).toDouble() > 0);
        // 餐饮 lies at the other end of the row, so the view goes back to the start before the chip
        // is clicked.
        QMetaObject::invokeMethod(chips, "positionViewAtBeginning");
        QVERIFY(h->click(QStringLiteral("categoryChip_餐饮")));

        QVERIFY(h->click(QStringLiteral("saveButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("记账成功！")));

        // The list shows the new card under today's header, and the balance has moved.
        QTRY_VERIFY(h->find(QStringLiteral("card_1")));
        // The balance reaches the provider separately from the transaction, so it gets its own
        // wait.
        QTRY_COMPARE(balanceOf(accountId), 87.5);
        const auto &transactions = h->root().container()->transactionsProvider()->value();
        QCOMPARE(transactions.size(), 1);
        // The category is optional, and QCOMPARE needs the expected value in the same type.
        QCOMPARE(transactions.first().category(), std::optional<QString>(QStringLiteral("餐饮")));
        QCOMPARE(transactions.first().amount(), 12.5);
    }

    // The list is opened first and the entry screen pushed on top, so Escape has a screen to
    // return to. An amount is typed beforehand, and the list must still be empty afterwards.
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

    // The expected rows are the matching cards plus one header for each day that still has a card;
    // the totals cover the matching cards.
    void listNarrowsByTypeAndCategory()
    {
        QVERIFY(storeLedger());
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 5);
        // Without a type filter there is neither a total nor a choice of categories.
        QVERIFY(!h->find(QStringLiteral("summaryBar")));
        QVERIFY(!h->find(QStringLiteral("categoryFilterRow")));

        QVERIFY(h->click(QStringLiteral("segment_expense")));
        // 交通 and 餐饮 lie on different days, so two cards and two headers remain, and 5 + 30 gives
        // 35.00.
        QTRY_COMPARE(listRows(), 4);
        QCOMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前筛选: 全部支出"));
        QCOMPARE(text(QStringLiteral("summaryTotal")), QStringLiteral("共计: ￥35.00"));
        QVERIFY(h->waitFor(QStringLiteral("categoryFilter_交通")));

        QVERIFY(h->click(QStringLiteral("categoryFilter_餐饮")));
        // One card and its header remain.
        QTRY_COMPARE(listRows(), 2);
        QCOMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前分类: 餐饮"));
        QCOMPARE(text(QStringLiteral("summaryTotal")), QStringLiteral("共计: ￥30.00"));

        // Another type starts again from all of its categories.
        QVERIFY(h->click(QStringLiteral("segment_income")));
        // The header and 工资 remain. A 餐饮 filter carried over from the expenses would leave this
        // list without a card.
        QTRY_COMPARE(listRows(), 2);
        QCOMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前筛选: 全部收入"));
        QVERIFY(h->click(QStringLiteral("segment_all")));
        QTRY_COMPARE(listRows(), 5);
    }

    // Tapping 流水 while it is shown changes nothing: the screen is not built anew, so the
    // filters and the scroll position stay.
    void tappingTheSelectedTabKeepsFiltersAndPlace()
    {
        const auto ledger = storeLedger();
        QVERIFY(ledger);
        const QDate today = QDate::currentDate();
        // Adds 36 meals, one a day from 4 to 39 days ago. They lie before the fixture's entries
        // and make the filtered list long enough to scroll.
        for (int day = 4; day < 40; ++day) {
            const TransactionModel meal({.fromAccount = ledger->accountId,
                                         .amount = 10,
                                         .type = TransactionTypes::expense,
                                         .category = QStringLiteral("餐饮"),
                                         .time = RecordTime(QDateTime(today.addDays(-day), QTime(12, 0)))});
            const auto stored = awaitResult(
                h->root().container()->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, meal));
            QVERIFY(std::holds_alternative<TransactionModel>(stored));
        }
        // The screen is reached by the tab itself, so the second tap below hits the tab that is
        // already selected.
        QVERIFY(h->click(QStringLiteral("tab_/transactions")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QVERIFY(h->click(QStringLiteral("segment_expense")));
        QVERIFY(h->click(QStringLiteral("categoryFilter_餐饮")));
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前分类: 餐饮"));
        // QPointer turns null when its item is destroyed, so it shows later whether the page was
        // replaced; a raw pointer would dangle.
        const QPointer<QQuickItem> page = h->find(QStringLiteral("transactionListPage"));
        QQuickItem *list = h->waitFor(QStringLiteral("transactionList"));
        // The content must be well over the visible height before the list can be scrolled.
        QTRY_VERIFY(QQmlProperty::read(list, QStringLiteral("contentHeight")).toDouble() > 3 * list->height());
        QQmlProperty::write(list, QStringLiteral("contentY"), 1000.0);
        // The position is read back and not assumed, so the later check compares with what the
        // list really took.
        const double scrolled = QQmlProperty::read(list, QStringLiteral("contentY")).toDouble();
        QVERIFY(scrolled > 0);

        QVERIFY(h->click(QStringLiteral("tab_/transactions")));
        // Nothing is supposed to change, so there is no condition to wait for; the fixed pause
        // gives a rebuild the time to show itself.
        QTest::qWait(400);
        QVERIFY(page);
        // The page under this name must be the same object, not a new one beside the old.
        QCOMPARE(h->find(QStringLiteral("transactionListPage")), page.data());
        QCOMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前分类: 餐饮"));
        QCOMPARE(QQmlProperty::read(h->find(QStringLiteral("transactionList")), QStringLiteral("contentY")).toDouble(),
                 scrolled);
    }

    // Deletes the 交通 expense in row 2, which gives its 5 back to the account: 1465 becomes 1470.
    void deleteAfterConfirmationRestoresTheBalance()
    {
        const auto ledger = storeLedger();
        QVERIFY(ledger);
        QTRY_COMPARE(balanceOf(ledger->accountId), 1465.0);
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 5);

        // Cancelling keeps the card.
        QVERIFY(chooseAction(2, QStringLiteral("deleteAction")));
        QVERIFY(h->waitFor(QStringLiteral("deleteDialogCancel")));
        QVERIFY(h->click(QStringLiteral("deleteDialogCancel")));
        // The dialog has to be closed before the same card is tapped again.
        QTRY_VERIFY(!h->find(QStringLiteral("deleteDialogCancel")));
        QCOMPARE(listRows(), 5);

        QVERIFY(chooseAction(2, QStringLiteral("deleteAction")));
        QVERIFY(h->waitFor(QStringLiteral("deleteDialogConfirm")));
        QVERIFY(h->click(QStringLiteral("deleteDialogConfirm")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("已删除该笔流水")));
        // Just one row goes, because 工资 is on the same day and keeps the header.
        QTRY_COMPARE(listRows(), 4);
        QTRY_COMPARE(balanceOf(ledger->accountId), 1470.0);
        QCOMPARE(h->root().container()->transactionsProvider()->value().size(), 2);
    }

    // Changes the 餐饮 expense in row 4 from 30 to 42. The old amount is returned and the new one
    // taken: 1465 + 30 - 42 = 1453.
    void editFromTheActionSheetRewritesTheRecord()
    {
        const auto ledger = storeLedger();
        QVERIFY(ledger);
        QTRY_COMPARE(balanceOf(ledger->accountId), 1465.0);
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 5);

        QVERIFY(chooseAction(4, QStringLiteral("editAction")));
        QTRY_COMPARE(h->location(), QStringLiteral("/add_transaction"));
        QCOMPARE(text(QStringLiteral("entryTitle")), QStringLiteral("编辑流水"));
        // The amount comes back without decimals, so two Backspaces remove all of it.
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥30"));
        QTest::keyClick(h->window(), Qt::Key_Backspace);
        QTest::keyClick(h->window(), Qt::Key_Backspace);
        QTest::keyClick(h->window(), Qt::Key_4);
        QTest::keyClick(h->window(), Qt::Key_2);
        QCOMPARE(text(QStringLiteral("amountLabel")), QStringLiteral("￥42"));
        // Return saves, as the save button does.
        QTest::keyClick(h->window(), Qt::Key_Return);

        QTRY_VERIFY(h->messages().contains(QStringLiteral("修改已保存")));
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions"));
        QTRY_COMPARE(balanceOf(ledger->accountId), 1453.0);
        const auto &transactions = h->root().container()->transactionsProvider()->value();
        // Still three transactions: the edit replaced the record and added none.
        QCOMPARE(transactions.size(), 3);
        // Found by its id, which shows that the edited record kept its identity.
        const auto meal = std::find_if(transactions.cbegin(), transactions.cend(),
                                       [&](const TransactionModel &t) { return t.id() == ledger->mealId; });
        QVERIFY(meal != transactions.cend());
        QCOMPARE(meal->amount(), 42.0);
        QCOMPARE(meal->category(), std::optional<QString>(QStringLiteral("餐饮")));
    }

    // Row 1 is the income 工资 and row 4 the expense 餐饮, so the two sheets can be compared on one
    // ledger.
    void cashbackIsOfferedForAnExpenseWithoutOne()
    {
        const auto ledger = storeLedger();
        QVERIFY(ledger);
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 5);

        // Not for an income.
        QVERIFY(h->click(QStringLiteral("card_1")));
        QVERIFY(h->waitFor(QStringLiteral("editAction")));
        // The edit entry has already appeared, so the sheet is open and the missing cashback entry
        // means it is not offered.
        QVERIFY(!h->find(QStringLiteral("cashbackAction")));
        QTest::keyClick(h->window(), Qt::Key_Escape);
        // The first sheet must be closed before another card can be tapped.
        QTRY_VERIFY(!h->find(QStringLiteral("editAction")));

        QVERIFY(chooseAction(4, QStringLiteral("cashbackAction")));
        // The expense is handed over in the address, so the cashback screen opens for this very
        // record.
        QTRY_COMPARE(h->location(), QStringLiteral("/add_cashback?expenseId=%1").arg(ledger->mealId));

        // Once a cashback is recorded, the card carries its badge and the action says so.
        AppContainer *container = h->root().container();
        // Recorded through the repository, not the form, since the test is about how the list
        // reacts to it.
        QVERIFY(!awaitFailure(container->cashbackRepositoryProvider()->recordCashback(CashbackModel(
            {.expenseTransactionId = ledger->mealId, .cashbackAmount = 3, .receiveAccount = ledger->accountId}))));
        // The cashback has to reach the provider before the action is chosen again.
        QTRY_COMPARE(container->cashbacksProvider()->value().size(), 1);
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 5);
        QVERIFY(chooseAction(4, QStringLiteral("cashbackAction")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("该笔支出已记录过返利了~")));
        QCOMPARE(h->location(), QStringLiteral("/transactions"));
    }

    // Every state of the two screens can be opened by its address (the screenshots rely on it).
    void addressOpensTheState_data()
    {
        // Each row gives an address, the item that proves the state is open, and the property of
        // that item with its expected value as text.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        // The selected flag is compared as text, so the expected value is the word true.
        QTest::newRow("income") << "/add_transaction?type=income"
                                << "typeTab_income"
                                << "selected"
                                << "true";
        QTest::newRow("transfer picker") << "/add_transaction?type=transfer&sheet=picker"
                                         << "pickerTitle"
                                         << "text"
                                         << "选择转出账户";
        // Without a type in the address the entry screen starts with an expense, hence the 支出
        // title.
        QTest::newRow("expense picker") << "/add_transaction?sheet=picker"
                                        << "pickerTitle"
                                        << "text"
                                        << "选择支出账户";
        QTest::newRow("note") << "/add_transaction?sheet=note"
                              << "noteDoneButton"
                              << "text"
                              << "完成";
        QTest::newRow("category dialog") << "/add_transaction?dialog=category"
                                         << "addCategoryDialogConfirm"
                                         << "text"
                                         << "添加";
        QTest::newRow("action sheet") << "/transactions?sheet=actions"
                                      << "editAction"
                                      << "text"
                                      << "编辑流水";
        QTest::newRow("delete dialog") << "/transactions?dialog=delete"
                                       << "deleteDialogConfirm"
                                       << "text"
                                       << "确认删除";
        QTest::newRow("expense filter") << "/transactions?type=expense"
                                        << "summaryLabel"
                                        << "text"
                                        << "当前筛选: 全部支出";
    }
    // Runs once for each row of the data function, each time with a new window and ledger.
    void addressOpensTheState()
    {
        QFETCH(QString, location);
        QFETCH(QString, item);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QVERIFY(storeLedger());
        // The action sheet and delete dialog addresses name no transaction, so the ledger is
        // loaded before they are opened.
        QTRY_COMPARE(h->root().container()->transactionsProvider()->value().size(), 3);
        // A list address is opened directly. An entry address is pushed over the loaded list, as a
        // user would reach it.
        if (location.startsWith(QStringLiteral("/transactions"))) {
            h->root().router()->go(location);
        } else {
            h->root().router()->go(QStringLiteral("/transactions"));
            QTRY_COMPARE(listRows(), 5);
            h->root().router()->push(location);
        }
        QQuickItem *shown = h->waitFor(item);
        QVERIFY(shown);
        // The property is read again on each retry, so a value set after the item appears is still
        // accepted.
        QTRY_COMPARE(QQmlProperty::read(shown, property).toString(), value);
    }
};

QTEST_MAIN(TestTransactionEntry)
#include "tst_transaction_entry.moc"
