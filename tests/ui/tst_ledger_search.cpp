/*
 * Stores a small fixed ledger through the repositories, types queries into the search field and
 * compares what the list, the summary and the card titles then show. Every test starts signed in
 * at / with the same five transactions, because init builds a new harness and calls storeLedger.
 * The expected counts and sums in the tests all derive from those five entries, so changing one
 * means recalculating them. Typing goes through search, while listRows, text and firstCardTitle
 * read the screen and are mostly polled, since the list follows a query with some delay.
 */
#include "app/app_container.h"
#include "app/app_root.h"
#include "await_result.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/account/repository/account_repository.h"
#include "features/transaction/repository/transaction_repository.h"
#include "features/transaction/view/transaction_list_page_state.h"
#include "qml_harness.h"

#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

// The search field of the 流水 tab, typed into in the real window against the local backend.
class TestLedgerSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

    // Counts day headers as well as cards. The five transactions fall on five different days, so
    // the unfiltered list has 5 + 5 = 10 rows. A list that isn't there yet counts as 0, which lets
    // a polling comparison simply try again.
    int listRows()
    {
        QQuickItem *list = h->find(QStringLiteral("transactionList"));
        return list ? QQmlProperty::read(list, QStringLiteral("count")).toInt() : 0;
    }

    // Waits for the item before reading it, as the summary and the empty text may not be there yet
    // when a test asks.
    QString text(const QString &objectName)
    {
        h->waitFor(objectName);
        return h->text(objectName);
    }

    // Two accounts and five transactions over three months of 2025:
    //   03-10 工资 +8000 to 招商银行           03-15 餐饮 -128.50 "海底捞" from 招商银行
    //   03-16 交通 -5 "地铁" from 支付宝        04-12 住房 -350 "修水管 王师傅" from 招商银行
    //   05-01 餐饮 -35.50 "Coffee" from 支付宝
    bool storeLedger()
    {
        AppContainer *container = h->root().container();
        // Returns 0 when the account could not be created; the check below takes either 0 as a
        // failure.
        const auto account = [container](const QString &name) -> qint64 {
            const auto created = awaitResult(container->accountRepositoryProvider()->createAccount(
                AccountModel({.name = name, .type = QStringLiteral("储蓄卡"), .balance = 10000})));
            return std::holds_alternative<qint64>(created) ? std::get<qint64>(created) : 0;
        };
        const qint64 bank = account(QStringLiteral("招商银行"));
        const qint64 alipay = account(QStringLiteral("支付宝"));
        if (!bank || !alipay)
            return false;
        // The year is fixed at 2025 and the time is local, so the date queries in the tests match
        // whatever day they run on.
        const auto at = [](int month, int day, int hour) {
            return RecordTime(QDateTime(QDate(2025, month, day), QTime(hour, 0)));
        };
        // The income names only the account it goes to, the expenses only the one they come from.
        // An @account query has to find both kinds: @招商 matches the salary and two expenses.
        const QList<TransactionModel> entries{
            TransactionModel({.toAccount = bank,
                              .amount = 8000,
                              .type = TransactionTypes::income,
                              .category = QStringLiteral("工资"),
                              .time = at(3, 10, 9)}),
            TransactionModel({.fromAccount = bank,
                              .amount = 128.5,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("餐饮"),
                              .description = QStringLiteral("海底捞"),
                              .time = at(3, 15, 19)}),
            TransactionModel({.fromAccount = alipay,
                              .amount = 5,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("交通"),
                              .description = QStringLiteral("地铁"),
                              .time = at(3, 16, 8)}),
            TransactionModel({.fromAccount = bank,
                              .amount = 350,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("住房"),
                              .description = QStringLiteral("修水管 王师傅"),
                              .time = at(4, 12, 15)}),
            TransactionModel({.fromAccount = alipay,
                              .amount = 35.5,
                              .type = TransactionTypes::expense,
                              .category = QStringLiteral("餐饮"),
                              .description = QStringLiteral("Coffee"),
                              .time = at(5, 1, 10)}),
        };
        // Entries are saved one after another, each awaited, and the first failure ends the loop
        // and makes init fail.
        for (const TransactionModel &entry : entries) {
            const auto stored =
                awaitResult(container->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, entry));
            if (!std::holds_alternative<TransactionModel>(stored))
                return false;
        }
        return true;
    }

    // The title of the list's first card (row 1, below its day's header). The list keeps the
    // cards it no longer shows for reuse, so a search by name could find one of those.
    QString firstCardTitle()
    {
        QQuickItem *list = h->find(QStringLiteral("transactionList"));
        QQuickItem *row = nullptr;
        // itemAtIndex gives null for a row the view has not created. That case, like a missing
        // list or title, ends in an empty string, so callers can poll.
        if (!list || !QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1)) ||
            !row)
            return {};
        QQuickItem *title = row->findChild<QQuickItem *>(QStringLiteral("cardTitle"));
        return title ? QQmlProperty::read(title, QStringLiteral("text")).toString() : QString();
    }

    // The state object is found by its type among the page's children, once the page itself has
    // appeared.
    TransactionListPageState *listState()
    {
        QQuickItem *page = h->waitFor(QStringLiteral("transactionListPage"));
        return page ? page->findChild<TransactionListPageState *>() : nullptr;
    }

    // A search typed into the field, from an empty field.
    bool search(const QString &line)
    {
        // The clear button is used only if it is found. A second search in the same test, as in
        // searchedWordsAreMarkedInTheTitles, therefore doesn't add to the first.
        if (h->find(QStringLiteral("clearSearchButton")) && !h->click(QStringLiteral("clearSearchButton")))
            return false;
        return h->type(QStringLiteral("searchField"), line);
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("search@example.com"), QStringLiteral("secret-123")));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(storeLedger());
    }
    void cleanup() { h.reset(); }

    void typedQueriesNarrowTheList_data()
    {
        // No two transactions share a day, so days equals cards in every row. In sums the expenses
        // come before the income, and a side without transactions is left out.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("sums");

        QTest::newRow("a word of a note") << "师傅" << 1 << 1 << "出: ￥350.00";
        // 128.50 + 35.50 = 164.00, the meals of March and May.
        QTest::newRow("a category") << "餐饮" << 2 << 2 << "出: ￥164.00";
        QTest::newRow("Latin letters, any case") << "coffee" << 1 << 1 << "出: ￥35.50";
        QTest::newRow("pinyin of a note") << "haidilao" << 1 << 1 << "出: ￥128.50";
        // zfb stands for 支付宝, which paid 5 + 35.50 = 40.50.
        QTest::newRow("pinyin initials of an account") << "zfb" << 2 << 2 << "出: ￥40.50";
        // Expenses of 128.50 + 350 = 478.50, and the salary paid into the same account.
        QTest::newRow("@account") << "@招商" << 3 << 3 << "出: ￥478.50  入: ￥8000.00";
        QTest::newRow("an exact amount") << "35.5" << 1 << 1 << "出: ￥35.50";
        QTest::newRow("an amount range") << "100-400" << 2 << 2 << "出: ￥478.50";
        QTest::newRow("more than") << ">1000" << 1 << 1 << "入: ￥8000.00";
        QTest::newRow("less than") << "<10" << 1 << 1 << "出: ￥5.00";
        QTest::newRow("a month") << "2025-03" << 3 << 3 << "出: ￥133.50  入: ￥8000.00";
        QTest::newRow("a day") << "2025-04-12" << 1 << 1 << "出: ￥350.00";
        QTest::newRow("a range of months") << "2025-04..2025-05" << 2 << 2 << "出: ￥385.50";
        // cy, the initials of 餐饮, matches two meals; the month leaves only the one of 35.50.
        QTest::newRow("terms that must all hold") << "cy 2025-05" << 1 << 1 << "出: ￥35.50";
        // There is no month 13, so the text is looked up as a word and nothing contains it. The
        // sums stay empty because the test returns before comparing them.
        QTest::newRow("unreadable text is a word") << "2025-13" << 0 << 0 << "";
    }
    void typedQueriesNarrowTheList()
    {
        QFETCH(QString, line);
        QFETCH(int, cards);
        QFETCH(int, days);
        QFETCH(QString, sums);

        h->root().router()->go(QStringLiteral("/transactions"));
        // The full list has to be up before typing. The largest result expected is 3 + 3 = 6 rows,
        // so the later row count can't be met by the unfiltered 10.
        QTRY_COMPARE(listRows(), 10);
        QVERIFY(search(line));
        TransactionListPageState *state = listState();
        QVERIFY(state);
        QCOMPARE(state->searchText(), line);
        // With nothing found the check is on the empty text, as listRows would also give 0 for a
        // list that is merely missing.
        if (cards == 0) {
            QTRY_COMPARE(text(QStringLiteral("emptyText")), QStringLiteral("没有找到匹配的流水"));
            return;
        }
        // Once the row count fits, the summary is compared without polling.
        QTRY_COMPARE(listRows(), cards + days);
        QCOMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("找到 %1 笔").arg(cards));
        QCOMPARE(text(QStringLiteral("summaryTotal")), sums);
    }

    // The search combines with the type filter; Escape ends it and the whole list is back.
    void searchCombinesWithTheTypeFilterAndEscapeEndsIt()
    {
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 10);
        QVERIFY(search(QStringLiteral("2025-03")));
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("找到 3 笔"));
        QVERIFY(h->click(QStringLiteral("segment_expense")));
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("找到 2 笔"));
        // The filter drops the salary of 8000 from March, leaving 128.50 + 5 = 133.50 and no
        // income part.
        QCOMPARE(text(QStringLiteral("summaryTotal")), QStringLiteral("出: ￥133.50"));

        // The click on the segment may have taken the focus, and the Escape sent to the window
        // goes to whichever item holds it.
        h->find(QStringLiteral("searchField"))->forceActiveFocus();
        QTest::keyClick(h->window(), Qt::Key_Escape);
        QTRY_COMPARE(listState()->searchText(), QString());
        QCOMPARE(h->location(), QStringLiteral("/transactions"));
        // The type filter outlives the search: the label names the expenses again instead of a
        // number of hits.
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("当前筛选: 全部支出"));
    }

    // The words of a search are marked in the cards' titles, escaped; a search of amounts
    // marks nothing.
    void searchedWordsAreMarkedInTheTitles()
    {
        h->root().router()->go(QStringLiteral("/transactions"));
        QTRY_COMPARE(listRows(), 10);
        QVERIFY(search(QStringLiteral("修水 师傅")));
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("找到 1 笔"));
        // Anchored at both ends, so the 管 王 between the two words must stay unmarked. The colour
        // may be any six lowercase hex digits, which keeps the test independent of the theme.
        const QRegularExpression marked(
            QStringLiteral("^<font color=\"#[0-9a-f]{6}\">修水</font>管 王<font color=\"#[0-9a-f]{6}\">师傅</font>$"));
        QTRY_VERIFY2(firstCardTitle().contains(marked), qPrintable(firstCardTitle()));

        // 350 lies within 300-400, so the same card comes first, now with its plain title.
        QVERIFY(search(QStringLiteral("300-400")));
        QTRY_COMPARE(firstCardTitle(), QStringLiteral("修水管 王师傅"));
    }

    // Ctrl+F leads to the search field from another tab; a location with q= opens a search.
    void ctrlFAndTheLocationOpenASearch()
    {
        // The key goes to the window while the location is still /, without the search field being
        // focused beforehand.
        QTest::keyClick(h->window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(h->location(), QStringLiteral("/transactions?focus=search"));
        QTRY_VERIFY(h->find(QStringLiteral("searchField")) && h->find(QStringLiteral("searchField"))->hasActiveFocus());

        // Going back to / first makes the next step open the list anew, with no search left from
        // the shortcut.
        h->root().router()->go(QStringLiteral("/"));
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        // The word is percent-encoded as UTF-8 for the query; the field must show it decoded.
        h->root().router()->go(QStringLiteral("/transactions?q=%1")
                                   .arg(QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("地铁")))));
        QTRY_COMPARE(text(QStringLiteral("summaryLabel")), QStringLiteral("找到 1 笔"));
        QCOMPARE(h->text(QStringLiteral("searchField")), QStringLiteral("地铁"));
    }
};

QTEST_MAIN(TestLedgerSearch)
#include "tst_ledger_search.moc"
