/*
 * Drives the state object behind the add-budget form without a GUI: a test opens an editor over
 * fake accounts, fills in its fields, saves, and checks the errors, messages, close requests and
 * budgets that come out. The write stays pending until the test finishes or fails it, so the busy
 * time in between can be inspected. Accounts may be delivered before or after the editor opens,
 * but its signals are recorded only once open() has made the spies. Functions ending in _data
 * supply the rows for the test of the same name.
 */
#include "features/budget/view/add_budget_page_state.h"

#include "fake_collection.h"
#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

AccountModel account(qint64 id, const QString &name)
{
    return AccountModel({.id = id, .name = name, .type = QStringLiteral("default")});
}

// The editor over a fake account collection with two accounts, a clock in August 2026 and a
// setBudget the test finishes by hand.
struct Fixture
{
    // Members are destroyed in reverse order, so the spies and the editor go before the
    // collection, the clock and the pending call that the editor's services reach into.
    FakeCollection<AccountModel> accounts;
    PendingCall write;
    // Filled when a write starts, not when it succeeds, so its size counts attempts.
    QList<BudgetModel> written;
    QDateTime now{QDate(2026, 8, 20), QTime(9, 30)};
    // Held by pointer so that a test can destroy the editor while a write is still running.
    std::unique_ptr<AddBudgetPageState> editor;
    // Separate from the editor, so the recorded messages can still be read after the editor is
    // gone.
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> closes;

    // Without accounts nothing is delivered at all, which leaves the collection loading rather
    // than empty. The ids differ from the positions: index 1 is account 3, so mixing up index and
    // id would show.
    explicit Fixture(bool withAccounts = true)
    {
        if (withAccounts)
            accounts.deliver({account(7, QStringLiteral("微信钱包")), account(3, QStringLiteral("招商银行"))});
    }

    // The services capture this, so the fixture must stay where it is while the editor lives. The
    // spies connect to the new editor and therefore come after it.
    AddBudgetPageState &open()
    {
        editor = std::make_unique<AddBudgetPageState>(AddBudgetPageState::Services{
            .accounts = accounts.source(),
            .setBudget = [this](BudgetModel budget) { return setBudget(std::move(budget)); },
            .now = [this] { return now; },
        });
        messages = std::make_unique<QSignalSpy>(editor.get(), &AddBudgetPageState::message);
        closes = std::make_unique<QSignalSpy>(editor.get(), &AddBudgetPageState::closeRequested);
        return *editor;
    }

    // A QCoro task runs at once up to its first suspension, so the budget is already in the list
    // when the call returns; the tests read the list right after saving without an event loop.
    QCoro::Task<> setBudget(BudgetModel budget)
    {
        written.append(budget);
        co_await write.wait();
    }

    // Takes the first argument of each recorded message signal, in the order of emission.
    QStringList shownMessages() const
    {
        QStringList texts;
        for (const QList<QVariant> &signal : *messages)
            texts.append(signal.at(0).toString());
        return texts;
    }
};

} // namespace

class TestAddBudgetPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthStartsAtTheCurrentMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("month");
        QTest::newRow("August 2026") << QDateTime(QDate(2026, 8, 20), QTime(9, 30)) << "2026-08";
        // Five minutes into a new year: both the year and the zero-padded month have to be the new
        // ones.
        QTest::newRow("January 2027") << QDateTime(QDate(2027, 1, 1), QTime(0, 5)) << "2027-01";
    }
    void monthStartsAtTheCurrentMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, month);
        Fixture f;
        // Set before open(), so that whatever the editor reads while being built is already this
        // row's time.
        f.now = now;
        AddBudgetPageState &editor = f.open();
        QCOMPARE(editor.month(), month);
        // -1 means no account is chosen; the first one is not preselected even though two are
        // available.
        QCOMPARE(editor.accountIndex(), -1);
        QCOMPARE(editor.limit(), QString());
    }

    void fieldChecksOnSave_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("monthError");
        QTest::addColumn<QString>("limitError");
        const QString badMonth = QStringLiteral("请输入正确的格式如 2026-08");
        QTest::newRow("one-digit month") << "2026-8"
                                         << "100" << badMonth << "";
        QTest::newRow("slash") << "2026/08"
                               << "100" << badMonth << "";
        // The month is not trimmed, unlike the limit, which may have blanks around it.
        QTest::newRow("leading blank") << " 2026-08"
                                       << "100" << badMonth << "";
        // Full-width digits count as digits in Unicode, so a check with QChar::isDigit would let
        // them through; only ASCII digits are accepted.
        QTest::newRow("full-width digits") << "２０２６-０８"
                                           << "100" << badMonth << "";
        QTest::newRow("empty month") << ""
                                     << "100" << badMonth << "";
        // Only the shape is checked, four digits, a hyphen and two digits, not whether the month
        // exists.
        QTest::newRow("month 13 passes") << "2026-13"
                                         << "100"
                                         << ""
                                         << "";
        QTest::newRow("empty limit") << "2026-08"
                                     << ""
                                     << ""
                                     << "请输入预算金额";
        QTest::newRow("zero") << "2026-08"
                              << "0"
                              << ""
                              << "请输入有效的正数";
        QTest::newRow("negative") << "2026-08"
                                  << "-5"
                                  << ""
                                  << "请输入有效的正数";
        QTest::newRow("letters") << "2026-08"
                                 << "abc"
                                 << ""
                                 << "请输入有效的正数";
        // Emptiness is judged before trimming: two blanks get the message for an invalid number,
        // not the one for a missing amount.
        QTest::newRow("blanks only") << "2026-08"
                                     << "  "
                                     << ""
                                     << "请输入有效的正数";
        // One save checks both fields, so the first error does not hide the second.
        QTest::newRow("both wrong") << "2026/8"
                                    << "" << badMonth << "请输入预算金额";
    }
    void fieldChecksOnSave()
    {
        QFETCH(QString, month);
        QFETCH(QString, limit);
        QFETCH(QString, monthError);
        QFETCH(QString, limitError);
        Fixture f;
        AddBudgetPageState &editor = f.open();
        // An account has to be chosen here, or the save would ask for one through a message.
        editor.setAccountIndex(0);
        editor.setMonth(month);
        editor.setLimit(limit);
        QCOMPARE(editor.monthError(), QString()); // nothing is checked while typing
        QCOMPARE(editor.limitError(), QString());
        editor.saveBudget();
        QCOMPARE(editor.monthError(), monthError);
        QCOMPARE(editor.limitError(), limitError);
        // A single field error is enough to stop the write. Only the row with month 13 has none
        // and reaches one write.
        QCOMPARE(f.written.size(), monthError.isEmpty() && limitError.isEmpty() ? 1 : 0);
        QVERIFY(f.messages->isEmpty());
    }

    // The month keeps its starting value and the limit is valid, so the account is the only thing
    // missing. That is reported by a message, not by a field error, and the editor does not become
    // busy.
    void saveWithoutAccountOnlyAsksForOne()
    {
        Fixture f;
        AddBudgetPageState &editor = f.open();
        editor.setLimit(QStringLiteral("250"));
        editor.saveBudget();
        QCOMPARE(f.shownMessages(), QStringList{QStringLiteral("请选择一个账户")});
        QCOMPARE(editor.monthError(), QString());
        QCOMPARE(editor.limitError(), QString());
        QVERIFY(f.written.isEmpty());
        QVERIFY(!editor.busy());
    }

    void saveWritesTheBudgetAndCloses()
    {
        Fixture f;
        AddBudgetPageState &editor = f.open();
        editor.setAccountIndex(1);
        editor.setMonth(QStringLiteral("2026-13"));
        // Blanks around the number are dropped, so this is written as 250.0.
        editor.setLimit(QStringLiteral(" 250 "));
        editor.saveBudget();
        // Busy is set before saveBudget() returns, which is what lets the second press be ignored.
        QVERIFY(editor.busy());
        editor.saveBudget(); // pressed again while the write runs: nothing more is sent
        QCOMPARE(f.written.size(), 1);
        const BudgetModel &budget = f.written.first();
        QVERIFY(!budget.id());
        QCOMPARE(budget.month(), QStringLiteral("2026-13"));
        // Index 1 is the second account delivered, whose id is 3.
        QCOMPARE(budget.accountId(), 3);
        QCOMPARE(budget.limitAmount(), 250.0);
        QCOMPARE(budget.usedAmount(), 0.0);
        // The close request must wait for the write to end, otherwise a failure would have no form
        // left to return to.
        QCOMPARE(f.closes->size(), 0);

        f.write.finish();
        // The editor may resume through the event loop, so the check is repeated until it holds or
        // times out.
        QTRY_COMPARE(f.closes->size(), 1);
        QVERIFY(f.messages->isEmpty());
    }

    void failedSaveKeepsTheFormAndSaysWhy()
    {
        Fixture f;
        AddBudgetPageState &editor = f.open();
        editor.setAccountIndex(0);
        editor.setLimit(QStringLiteral("800"));
        editor.saveBudget();
        // The error's own text is expected after the prefix in the message shown.
        f.write.fail(AppError::connection(QStringLiteral("Connection refused")));
        QTRY_COMPARE(f.shownMessages(), QStringList{QStringLiteral("保存失败: Connection refused")});
        QVERIFY(!editor.busy());
        QCOMPARE(f.closes->size(), 0);
        QCOMPARE(editor.limit(), QStringLiteral("800"));
        QCOMPARE(editor.accountIndex(), 0);

        editor.saveBudget(); // and it can be saved again
        // One failed attempt plus the retry; the retry gets through only because busy was cleared
        // after the failure.
        QCOMPARE(f.written.size(), 2);
    }

    void saveFinishingAfterTheScreenClosedStaysQuiet()
    {
        Fixture f;
        AddBudgetPageState &editor = f.open();
        editor.setAccountIndex(0);
        editor.setLimit(QStringLiteral("800"));
        editor.saveBudget();
        // The write is still suspended here and belongs to the fixture, so it outlives the editor
        // and ends with nobody to report to.
        f.editor.reset();
        f.write.fail(AppError::connection(QStringLiteral("Connection refused")));
        // Runs the event loop briefly, giving a late continuation the chance to show itself before
        // the count is checked.
        QTest::qWait(10);
        QCOMPARE(f.messages->size(), 0);
    }

    void bodyFollowsTheAccounts_data()
    {
        QTest::addColumn<QString>("accountsState");
        QTest::addColumn<ContentView::State>("body");
        QTest::addColumn<QString>("bodyText");
        using B = ContentView::State;
        // "-" matches no branch of the test, so nothing is delivered and the body stays loading.
        QTest::newRow("loading") << "-" << B::Loading << "";
        QTest::newRow("failed") << "error" << B::Error << "加载失败: 账户表不可用";
        QTest::newRow("no account") << "none" << B::Empty << "请先添加一个账户";
        QTest::newRow("accounts") << "data" << B::Content << "";
    }
    void bodyFollowsTheAccounts()
    {
        QFETCH(QString, accountsState);
        QFETCH(ContentView::State, body);
        QFETCH(QString, bodyText);
        Fixture f(false);
        // Opened before the delivery, so the body has to follow a change and not just the state
        // found at the start.
        AddBudgetPageState &editor = f.open();
        if (accountsState == QLatin1String("error"))
            f.accounts.fail(QStringLiteral("账户表不可用"));
        else if (accountsState == QLatin1String("none"))
            f.accounts.deliver({});
        else if (accountsState == QLatin1String("data"))
            f.accounts.deliver({account(7, QStringLiteral("微信钱包"))});
        QCOMPARE(editor.body(), body);
        QCOMPARE(editor.bodyText(), bodyText);
    }

    // The drop-down lists the accounts in the collection's order and keeps the chosen account
    // when new data moves it; an account that is gone is no longer chosen.
    void chosenAccountFollowsTheCollection()
    {
        Fixture f;
        AddBudgetPageState &editor = f.open();
        QCOMPARE(editor.accountNames(), (QStringList{QStringLiteral("微信钱包"), QStringLiteral("招商银行")}));
        editor.setAccountIndex(1);

        // Account 3 moves from index 1 to index 2, so the choice has to be tied to the id and not
        // to the position.
        f.accounts.deliver({account(9, QStringLiteral("现金")), account(7, QStringLiteral("微信钱包")),
                            account(3, QStringLiteral("招商银行"))});
        QCOMPARE(editor.accountIndex(), 2);

        // Account 3 is gone. Index 2 would now lie past the end of the list, so the choice falls
        // back to -1.
        f.accounts.deliver({account(9, QStringLiteral("现金")), account(7, QStringLiteral("微信钱包"))});
        QCOMPARE(editor.accountIndex(), -1);
        // With a valid limit, the lost choice is the only thing that can stop this save.
        editor.setLimit(QStringLiteral("100"));
        editor.saveBudget();
        QCOMPARE(f.shownMessages(), QStringList{QStringLiteral("请选择一个账户")});
    }
};

// Starts a QCoreApplication, which supplies the event loop without needing a display. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAddBudgetPageState)
#include "tst_add_budget_page_state.moc"
