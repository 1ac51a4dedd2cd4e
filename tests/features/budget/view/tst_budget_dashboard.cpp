/*
 * Checks the budget dashboard from its smallest part up: the days left in a month, the texts,
 * tones and bar fill one card derives from a budget, and the page state that turns two collections
 * and a clock into a body and a list of cards. The first two are called directly with plain
 * values. The page is driven through fake collections, which may deliver before or after it opens,
 * and its cards are read back through the list model's roles. Assigning the fixture's clock moves
 * the time the page sees.
 */
#include "features/budget/view/budget_card.h"
#include "features/budget/view/budget_dashboard_page_state.h"

#include "fake_collection.h"

#include <QTest>

namespace {

// The card's tones, which the theme draws teal, orange and red.
const QString steady = QStringLiteral("steady");
// Expected in the rows from exactly 70% used up to the whole limit used; beyond the limit the tone
// is error.
const QString warning = QStringLiteral("warning");
const QString error = QStringLiteral("error");

// Takes the month as plain text, so a test can also pass one that is not a real month, and takes
// the usage as given.
BudgetModel budget(qint64 id, const QString &month, qint64 accountId, double limit, double used)
{
    return BudgetModel({.id = id, .month = month, .accountId = accountId, .limitAmount = limit, .usedAmount = used});
}

AccountModel account(qint64 id, const QString &name)
{
    return AccountModel({.id = id, .name = name, .type = QStringLiteral("default")});
}

// The dashboard over fake collections and a clock the test sets, on 20 August 2026 at noon
// unless told otherwise.
struct Fixture
{
    FakeCollection<BudgetModel> budgets;
    FakeCollection<AccountModel> accounts;
    QDateTime now{QDate(2026, 8, 20), QTime(12, 0)};
    // Declared last and so destroyed first, while the collections and the clock it reads still
    // exist. It is null until open() runs.
    std::unique_ptr<BudgetDashboardPageState> dashboard;

    void open()
    {
        dashboard = std::make_unique<BudgetDashboardPageState>(BudgetDashboardPageState::Services{
            .budgets = budgets.source(),
            .accounts = accounts.source(),
            .now = [this] { return now; },
        });
    }

    // Needs open() to have run. The row is the position among the cards shown, which differs from
    // the position in the budget collection when budgets of other months are left out.
    QVariant card(int row, int role) const { return dashboard->cards()->data(dashboard->cards()->index(row), role); }
    int cardCount() const { return dashboard->cards()->rowCount(); }
};

} // namespace

class TestBudgetDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void daysLeftCountToday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("daysLeft");
        // Today is included: 31 - 20 + 1 = 12.
        QTest::newRow("20 August") << QDate(2026, 8, 20) << 12;
        // The last day still counts as one, so the daily amount is never divided by zero on that
        // day.
        QTest::newRow("31 August") << QDate(2026, 8, 31) << 1;
        QTest::newRow("29 February of a leap year") << QDate(2028, 2, 29) << 1;
        QTest::newRow("28 February of a common year") << QDate(2027, 2, 28) << 1;
        QTest::newRow("1 February of a leap year") << QDate(2028, 2, 1) << 29;
        // 2100 is divisible by 100 but not by 400, so its February has 28 days.
        QTest::newRow("a century is no leap year") << QDate(2100, 2, 1) << 28;
        // 2000 is divisible by 400 and keeps its 29 February.
        QTest::newRow("every fourth century is") << QDate(2000, 2, 1) << 29;
    }
    void daysLeftCountToday()
    {
        QFETCH(QDate, today);
        QFETCH(int, daysLeft);
        QCOMPARE(daysLeftInMonth(today), daysLeft);
    }

    // Every derived value of a card, 12 days before the month's end.
    void cardValues_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<double>("barFill");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("remainingTone");
        QTest::addColumn<QString>("daily");

        // 350 is left for 12 days, and 350 / 12 = 29.166..., shown rounded as 29.17.
        QTest::newRow("650 of 1000") << 1000.0 << 650.0 << "" << steady << 0.65 << "¥ 350.00" << steady << "¥ 29.17";
        // Exactly 30% left already counts as running low. The remaining amount itself keeps the
        // steady tone.
        QTest::newRow("700 of 1000 runs low")
            << 1000.0 << 700.0 << "预算告急！剩余不足30%。" << warning << 0.7 << "¥ 300.00" << steady << "¥ 25.00";
        // Being over takes more than the limit, so using all of it only warns.
        QTest::newRow("all of it used runs low, not over")
            << 1000.0 << 1000.0 << "预算告急！剩余不足30%。" << warning << 1.0 << "¥ 0.00" << steady << "¥ 0.00";
        // The bar stops at 1.0 although the usage is 1.2 times the limit. The amounts do go
        // negative: -200 / 12 = -16.67, with the sign after the currency mark.
        QTest::newRow("1200 of 1000 is over")
            << 1000.0 << 1200.0 << "已超支！请注意控制。" << error << 1.0 << "¥ -200.00" << error << "¥ -16.67";
        // Used divided by limit would be 0 / 0 here, so a limit of zero has to be handled apart;
        // the bar stays empty and the card steady.
        QTest::newRow("no limit, nothing used") << 0.0 << 0.0 << "" << steady << 0.0 << "¥ 0.00" << steady << "¥ 0.00";
        // Any usage exceeds a limit of zero, so the card is over, yet the bar stays empty. The
        // daily amount is -5 / 12 = -0.42.
        QTest::newRow("no limit, 5 used is over")
            << 0.0 << 5.0 << "已超支！请注意控制。" << error << 0.0 << "¥ -5.00" << error << "¥ -0.42";
        // A negative usage adds to what is left: 1000 + 50 = 1050, and 1050 / 12 = 87.50. The bar
        // stops at 0 and does not become -0.05.
        QTest::newRow("more cashback than spending")
            << 1000.0 << -50.0 << "" << steady << 0.0 << "¥ 1050.00" << steady << "¥ 87.50";
        // Sums of cents in binary are not exact: 0.1 + 0.2 used of 0.3 reads "¥ 0.00" left.
        QTest::newRow("a usage equal to the limit as shown is not over")
            << 0.3 << 0.1 + 0.2 << "预算告急！剩余不足30%。" << warning << 1.0 << "¥ 0.00" << steady << "¥ 0.00";
    }
    void cardValues()
    {
        QFETCH(double, limit);
        QFETCH(double, used);
        QFETCH(QString, statusText);
        QFETCH(QString, tone);
        QFETCH(double, barFill);
        QFETCH(QString, remaining);
        QFETCH(QString, remainingTone);
        QFETCH(QString, daily);
        // The name map holds the budget's account 3, and 12 is the number of days left that the
        // daily amounts in the rows are worked out with.
        const BudgetCard card(budget(1, QStringLiteral("2026-08"), 3, limit, used), {{3, QStringLiteral("招行")}}, 12);
        QCOMPARE(card.statusText(), statusText);
        // An icon is present exactly when there is a status text.
        QCOMPARE(card.statusIcon().isEmpty(), statusText.isEmpty());
        QCOMPARE(card.tone(), tone);
        // QCOMPARE allows doubles a relative tolerance, so an expected 0.0 is met only by an exact
        // zero.
        QCOMPARE(card.barFill(), barFill);
        QCOMPARE(card.remainingText(), remaining);
        // Checked apart from the card's tone, because the two differ while the budget runs low:
        // the card warns and the amount stays steady.
        QCOMPARE(card.remainingTone(), remainingTone);
        QCOMPARE(card.dailySuggestionText(), daily);
        QCOMPARE(card.limitText(), QStringLiteral("¥ ") + QString::number(limit, 'f', 2));
    }

    // What the body shows for the states of the two collections.
    void bodyFollowsTheCollections_data()
    {
        QTest::addColumn<QString>("accountsState");
        QTest::addColumn<QString>("budgetsState");
        QTest::addColumn<BudgetDashboardPageState::Body>("body");
        QTest::addColumn<QString>("errorText");
        using B = BudgetDashboardPageState::Body;
        QTest::newRow("both loading") << "-"
                                      << "-" << B::Loading << "";
        // Budgets alone are not enough to show cards, since the accounts that name them are still
        // loading.
        QTest::newRow("accounts loading") << "-"
                                          << "this month" << B::Loading << "";
        // Loading wins over an error for as long as either collection has not answered.
        QTest::newRow("budgets loading, accounts failed") << "error"
                                                          << "-" << B::Loading << "";
        // With two errors at hand, only the accounts' one is shown.
        QTest::newRow("both failed: the accounts' error") << "error"
                                                          << "error" << B::Error << "出错了: 账户表不可用";
        QTest::newRow("budgets failed") << "data"
                                        << "error" << B::Error << "出错了: 预算表不可用";
        QTest::newRow("no budget at all") << "data"
                                          << "none" << B::NoBudgets << "";
        // One budget is for July and one for month 13; neither matches the current month, and the
        // odd one must not cause an error.
        QTest::newRow("budgets of other months only") << "data"
                                                      << "other months" << B::NoneThisMonth << "";
        QTest::newRow("a budget this month") << "data"
                                             << "this month" << B::Cards << "";
    }
    void bodyFollowsTheCollections()
    {
        QFETCH(QString, accountsState);
        QFETCH(QString, budgetsState);
        QFETCH(BudgetDashboardPageState::Body, body);
        QFETCH(QString, errorText);
        Fixture f;
        // Opened before anything is delivered, so every state has to be reached through the
        // collections' updates.
        f.open();
        if (accountsState == QLatin1String("error"))
            f.accounts.fail(QStringLiteral("账户表不可用"));
        else if (accountsState == QLatin1String("data"))
            f.accounts.deliver({account(3, QStringLiteral("招行"))});
        if (budgetsState == QLatin1String("error"))
            f.budgets.fail(QStringLiteral("预算表不可用"));
        else if (budgetsState == QLatin1String("none"))
            f.budgets.deliver({});
        else if (budgetsState == QLatin1String("other months"))
            f.budgets.deliver(
                {budget(1, QStringLiteral("2026-07"), 3, 100, 0), budget(2, QStringLiteral("2026-13"), 3, 100, 0)});
        else if (budgetsState == QLatin1String("this month"))
            f.budgets.deliver({budget(1, QStringLiteral("2026-08"), 3, 100, 0)});
        QCOMPARE(f.dashboard->body(), body);
        QCOMPARE(f.dashboard->errorText(), errorText);
        // The single budget of this month gives one card; in the other states the list has to be
        // empty, not merely hidden.
        QCOMPARE(f.cardCount(), body == BudgetDashboardPageState::Body::Cards ? 1 : 0);
        if (body == BudgetDashboardPageState::Body::NoneThisMonth)
            QCOMPARE(f.dashboard->noBudgetThisMonthText(), QStringLiteral("本月 (2026-08) 暂无预算。"));
    }

    void cardsAreTheMonthsBudgetsInCollectionOrder()
    {
        Fixture f;
        // Delivered before the page opens, so it has to pick up what the collections already hold.
        f.accounts.deliver({account(3, QStringLiteral("招行")), account(5, QStringLiteral("现金"))});
        f.budgets.deliver({
            budget(1, QStringLiteral("2026-08"), 5, 500, 100),
            budget(2, QStringLiteral("2026-07"), 3, 800, 900),
            budget(3, QStringLiteral("2026-08"), 9, 300, 0), // its account was deleted
            budget(4, QStringLiteral("2026-08"), 3, 1000, 650),
        });
        f.open();
        // Budget 2 belongs to July and drops out, leaving budgets 1, 3 and 4 as rows 0, 1 and 2.
        QCOMPARE(f.cardCount(), 3);
        QCOMPARE(f.card(0, BudgetCardListModel::AccountNameRole).toString(), QStringLiteral("现金"));
        // A budget whose account is missing keeps its card and gets a substitute name.
        QCOMPARE(f.card(1, BudgetCardListModel::AccountNameRole).toString(), QStringLiteral("未知账户"));
        QCOMPARE(f.card(2, BudgetCardListModel::AccountNameRole).toString(), QStringLiteral("招行"));
        QCOMPARE(f.card(2, BudgetCardListModel::MonthRole).toString(), QStringLiteral("2026-08"));
        QCOMPARE(f.card(2, BudgetCardListModel::UsedTextRole).toString(), QStringLiteral("¥ 650.00"));

        // New usage redraws the card in place.
        QList<BudgetModel> moved = f.budgets.list;
        // Position 3 in the collection is card row 2. With 720 of 1000 used, 280 or 28% is left,
        // so the card now has to warn as well.
        moved[3] = budget(4, QStringLiteral("2026-08"), 3, 1000, 720);
        f.budgets.deliver(moved);
        QCOMPARE(f.cardCount(), 3);
        QCOMPARE(f.card(2, BudgetCardListModel::RemainingTextRole).toString(), QStringLiteral("¥ 280.00"));
        QCOMPARE(f.card(2, BudgetCardListModel::StatusTextRole).toString(), QStringLiteral("预算告急！剩余不足30%。"));
    }

    // A window left open over midnight at a month's end shows the new month by itself.
    void newMonthShowsAfterMidnight()
    {
        Fixture f;
        // A tenth of a second before midnight, so the wait for the new month stays short.
        f.now = QDateTime(QDate(2026, 8, 31), QTime(23, 59, 59, 900));
        f.accounts.deliver({account(3, QStringLiteral("招行"))});
        f.budgets.deliver(
            {budget(1, QStringLiteral("2026-08"), 3, 310, 0), budget(2, QStringLiteral("2026-09"), 3, 300, 0)});
        f.open();
        QCOMPARE(f.cardCount(), 1);
        // On the last day the whole amount is left for one day: 310 / 1.
        QCOMPARE(f.card(0, BudgetCardListModel::DailySuggestionTextRole).toString(), QStringLiteral("¥ 310.00"));

        // Only the clock is moved and nothing is called on the page, so it has to notice the new
        // month by itself within the two seconds allowed.
        f.now = QDateTime(QDate(2026, 9, 1), QTime(0, 0, 0, 10));
        QTRY_COMPARE_WITH_TIMEOUT(f.card(0, BudgetCardListModel::MonthRole).toString(), QStringLiteral("2026-09"),
                                  2000);
        // September's card replaces August's and does not join it.
        QCOMPARE(f.cardCount(), 1);
        // The days are counted anew too: 300 over the 30 days of September is 10 a day.
        QCOMPARE(f.card(0, BudgetCardListModel::DailySuggestionTextRole).toString(), QStringLiteral("¥ 10.00"));
    }
};

QTEST_GUILESS_MAIN(TestBudgetDashboard)
#include "tst_budget_dashboard.moc"
