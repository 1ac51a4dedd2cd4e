/*
 * Drives the state behind the investment form through its setters and actions, and checks what
 * reaches the service callbacks, with no window and no backend. Fixture stands in for those
 * services: a callback logs its argument and then suspends on a PendingCall, so a test can inspect
 * the form while a write, removal or lookup is still open. A test fills the form or loads a stored
 * record, triggers an action, settles the matching PendingCall with finish() or fail(), and waits
 * with a QTRY macro for the message, the close request or the end of fetching. Checks made
 * straight after an action rely on the callback having been called before the action returns.
 */
#include "features/investment/view/add_investment_page_state.h"

#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Member order matters here. The pending calls, the quote and the logs come before editor, so they
// exist before its callbacks can run and outlive it on destruction. The callbacks capture this, so
// a Fixture has to stay where it was built.
struct Fixture
{
    // Shared by adding and updating, because record() serves both. Which of the two was called
    // shows in the added and updated lists.
    PendingCall write;
    PendingCall removal;
    PendingCall lookup;
    // Answer of the next lookup; nullopt means that the code was not found. fetch() reads it after
    // the wait, so a test may set it at any time before lookup.finish().
    std::optional<FundInfo> quote;
    // Codes exactly as the editor passed them, which shows whether it trimmed the typed text
    // first.
    QStringList lookedUp;
    QList<InvestmentModel> added;
    QList<InvestmentModel> updated;
    QList<qint64> deleted;
    // Takes its services as plain callbacks. Each lambda forwards to a coroutine member below, so
    // the coroutine's arguments are kept in its own frame and not in the lambda.
    AddInvestmentPageState editor{AddInvestmentPageState::Services{
        .addInvestment = [this](InvestmentModel investment) { return record(&added, std::move(investment)); },
        .updateInvestmentFull = [this](InvestmentModel investment) { return record(&updated, std::move(investment)); },
        .deleteInvestment = [this](qint64 id) { return remove(id); },
        .fetchFundInfo = [this](QString code) { return fetch(std::move(code)); },
    }};
    // The spies follow editor because they connect to it when built. They therefore count signals
    // from the start of the test.
    QSignalSpy messages{&editor, &AddInvestmentPageState::message};
    QSignalSpy closes{&editor, &AddInvestmentPageState::closeRequested};

    // Logs first and suspends second, so the record is visible in the list while the write is
    // still pending. A failing write stays in the log too, which lets a test count attempts rather
    // than successes.
    QCoro::Task<> record(QList<InvestmentModel> *list, InvestmentModel investment)
    {
        list->append(investment);
        co_await write.wait();
    }
    // Same order as record(): the id is logged before the wait, so it can be checked before the
    // outcome is decided.
    QCoro::Task<> remove(qint64 id)
    {
        deleted.append(id);
        co_await removal.wait();
    }
    // Returns the quote as it stands after the wait, not as it was when the lookup began.
    QCoro::Task<std::optional<FundInfo>> fetch(QString code)
    {
        lookedUp.append(code);
        co_await lookup.wait();
        co_return quote;
    }

    // Enters the texts as a user would type them, blanks included. The type is left alone, so it
    // stays a fund until a test calls setTypeIndex().
    void fill(const QString &name, const QString &cost, const QString &value, const QString &code,
              const QString &shares)
    {
        editor.setName(name);
        editor.setCost(cost);
        editor.setCurrentValue(value);
        editor.setFundCode(code);
        editor.setShares(shares);
    }
    // Collects the first argument of each message signal in the order sent. Comparing the whole
    // list also catches a message that was sent twice or not expected.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &signal : messages)
            texts.append(signal.at(0).toString());
        return texts;
    }
};

// A holding that already has an id, which is what makes a save go to the update callback and gives
// deletion its target. The whole cost and the fractional value cover both ways a number is shown.
InvestmentModel storedFund()
{
    return InvestmentModel({.id = 9,
                            .name = "沪深300",
                            .type = "fund",
                            .cost = 5000,
                            .currentValue = 5230.5,
                            .fundCode = "005827",
                            .shares = 4000});
}

} // namespace

class TestAddInvestmentPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Index 0 is a fund, 1 a stock and 2 a financial product. The code fields belong to the first
    // two.
    void startsAsANewFund()
    {
        Fixture f;
        QCOMPARE(f.editor.title(), QStringLiteral("添加投资组合"));
        QCOMPARE(f.editor.type(), QStringLiteral("fund"));
        QVERIFY(f.editor.showsCodeFields());
        // Going to 2 before 1 makes the fields disappear and come back. A direct step from 0 to 1
        // would pass even if their visibility never changed.
        f.editor.setTypeIndex(2);
        QCOMPARE(f.editor.type(), QStringLiteral("financial_product"));
        QVERIFY(!f.editor.showsCodeFields());
        f.editor.setTypeIndex(1);
        QCOMPARE(f.editor.type(), QStringLiteral("stock"));
        QVERIFY(f.editor.showsCodeFields());
    }

    // Numbers become text with at least one decimal: 5000 is shown as 5000.0, while 5230.5 stays
    // as it is. The code keeps its leading zeros because it is text throughout.
    void prefillsAnEditedHolding()
    {
        Fixture f;
        f.editor.setInvestment(QVariant::fromValue(storedFund()));
        QCOMPARE(f.editor.title(), QStringLiteral("编辑投资组合"));
        QCOMPARE(f.editor.cost(), QStringLiteral("5000.0"));
        QCOMPARE(f.editor.currentValue(), QStringLiteral("5230.5"));
        QCOMPARE(f.editor.fundCode(), QStringLiteral("005827"));
        QCOMPARE(f.editor.shares(), QStringLiteral("4000.0"));
        QCOMPARE(f.editor.deleteQuestion(), QStringLiteral("确定要删除“沪深300”吗？此操作不可逆。"));
    }

    // The last three columns are the expected error texts, empty where the field is accepted. A
    // missing cost and an unreadable cost have different texts; a missing value is no error at
    // all.
    void fieldChecksOnSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("costError");
        QTest::addColumn<QString>("valueError");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "请输入名称"
                                   << "请输入成本"
                                   << "";
        QTest::newRow("cost of letters") << "基金"
                                         << "abc"
                                         << ""
                                         << ""
                                         << "无效数字"
                                         << "";
        QTest::newRow("value of letters") << "基金"
                                          << "100"
                                          << "abc"
                                          << ""
                                          << ""
                                          << "无效数字";
        QTest::newRow("value not finite") << "基金"
                                          << "100"
                                          << "nan"
                                          << ""
                                          << ""
                                          << "无效数字";
        QTest::newRow("valid, empty value") << "基金"
                                            << "100"
                                            << ""
                                            << ""
                                            << ""
                                            << "";
    }
    void fieldChecksOnSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, cost);
        QFETCH(QString, value);
        QFETCH(QString, nameError);
        QFETCH(QString, costError);
        QFETCH(QString, valueError);
        Fixture f;
        f.fill(name, cost, value, QString(), QString()); // empty code and shares are accepted
        f.editor.saveInvestment();
        QCOMPARE(f.editor.nameError(), nameError);
        QCOMPARE(f.editor.costError(), costError);
        QCOMPARE(f.editor.currentValueError(), valueError);
        // A row without expected errors is one that must be saved, so the expected number of
        // records follows from the three texts: 1 for "valid, empty value", 0 for the others.
        const bool valid = nameError.isEmpty() && costError.isEmpty() && valueError.isEmpty();
        // Compared without waiting: the callback logs the record during saveInvestment(), and the
        // write itself is never finished here.
        QCOMPARE(f.added.size(), valid ? 1 : 0);
    }

    // The record built from the fields. Hidden code and shares fields (a wealth product) still
    // count; an empty or unreadable current value takes the cost.
    void recordFromFields_data()
    {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shares");
        QTest::addColumn<double>("storedValue");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<double>("storedShares"); // -1: none
        QTest::newRow("fund with everything") << 0 << "1000"
                                              << "1100.5"
                                              << " 005827 "
                                              << "800" << 1100.5 << "005827" << 800.0;
        // The blanks around 1000 must not make the cost unreadable, since the stored value is
        // taken from it: " 1000 " gives 1000.0.
        QTest::newRow("empty value takes the cost") << 0 << " 1000 "
                                                    << ""
                                                    << ""
                                                    << "" << 1000.0 << "" << -1.0;
        QTest::newRow("hidden fields are saved") << 2 << "50"
                                                 << "60"
                                                 << "110011"
                                                 << "12.5" << 60.0 << "110011" << 12.5;
        // A code of blanks and shares of "x" do not block the save, unlike a bad cost. Both are
        // stored as absent.
        QTest::newRow("blank code and bad shares give none") << 1 << "50"
                                                             << "60"
                                                             << "   "
                                                             << "x" << 60.0 << "" << -1.0;
    }
    void recordFromFields()
    {
        QFETCH(int, typeIndex);
        QFETCH(QString, cost);
        QFETCH(QString, value);
        QFETCH(QString, code);
        QFETCH(QString, shares);
        QFETCH(double, storedValue);
        QFETCH(QString, storedCode);
        QFETCH(double, storedShares);
        Fixture f;
        // The name is padded in every row, so trimming is checked along with each combination of
        // the other fields.
        f.fill(QStringLiteral(" 沪深300 "), cost, value, code, shares);
        // Changing the type after filling the fields also shows that the switch does not clear the
        // code and shares already entered.
        f.editor.setTypeIndex(typeIndex);
        f.editor.saveInvestment();
        // QCOMPARE leaves the test on a mismatch, so first() below is not reached with an empty
        // list.
        QCOMPARE(f.added.size(), 1);
        const InvestmentModel &stored = f.added.first();
        QCOMPARE(stored.name(), QStringLiteral("沪深300"));
        QCOMPARE(stored.type(), AddInvestmentPageState::types().at(typeIndex));
        QCOMPARE(stored.currentValue(), storedValue);
        // Table columns use an empty text and -1 for "none". Turning them into nullopt here makes
        // the comparison tell an absent code from one stored as an empty text.
        QCOMPARE(stored.fundCode(), storedCode.isEmpty() ? std::nullopt : std::optional<QString>(storedCode));
        QCOMPARE(stored.shares(), storedShares < 0 ? std::nullopt : std::optional<double>(storedShares));
    }

    // Only the current value is edited. The id 9 and the cost 5000 in the logged record show that
    // the untouched parts of the loaded holding go along with the update.
    void editSavesFullRecordAndCloses()
    {
        Fixture f;
        f.editor.setInvestment(QVariant::fromValue(storedFund()));
        f.editor.setCurrentValue(QStringLiteral("6000"));
        f.editor.saveInvestment();
        f.editor.saveInvestment(); // pressed again while writing
        // One entry after two presses: the second save is ignored for as long as the first write
        // is open.
        QCOMPARE(f.updated.size(), 1);
        QCOMPARE(f.updated.first().id(), std::optional<qint64>(9));
        QCOMPARE(f.updated.first().cost(), 5000.0);
        // QTRY_COMPARE keeps processing events until the count matches, so the test does not
        // depend on how soon finish() resumes the waiting coroutine.
        f.write.finish();
        QTRY_COMPARE(f.closes.size(), 1);
    }

    // A failed write reports its text after the prefix "错误: ", leaves the page open and lets the
    // user try again.
    void saveFailureKeepsTheForm()
    {
        Fixture f;
        f.fill(QStringLiteral("基金"), QStringLiteral("1"), QString(), QString(), QString());
        f.editor.saveInvestment();
        f.write.fail(AppError::backend(QStringLiteral("row-level security")));
        QTRY_COMPARE(f.messageTexts(), QStringList{QStringLiteral("错误: row-level security")});
        // Checked after the message has arrived, which proves that the failure was handled.
        // Earlier, a count of 0 would say nothing.
        QCOMPARE(f.closes.size(), 0);
        f.editor.saveInvestment(); // usable again
        // The second record shows that the failure ended the busy state; otherwise the press would
        // be ignored as in editSavesFullRecordAndCloses().
        QCOMPARE(f.added.size(), 2);
    }

    // Fetching fills the name, and the value when the shares are a number; the cost stays.
    void fetchFillsNameAndValue_data()
    {
        QTest::addColumn<QString>("shares");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The value is shares times the fund's price per share: 100 × 1.2345 = 123.45.
        QTest::newRow("shares and NAV") << "100" << true << "易方达蓝筹"
                                        << "123.45"
                                        << "已自动填入: 易方达蓝筹";
        // Without shares there is nothing to multiply, so the value keeps the 9 entered before.
        // The fetch still counts as a success.
        QTest::newRow("no shares: only the name") << "" << true << "易方达蓝筹"
                                                  << "9"
                                                  << "已自动填入: 易方达蓝筹";
        QTest::newRow("unknown code changes nothing") << "100" << false << "旧名"
                                                      << "9"
                                                      << "获取失败，请检查代码";
    }
    void fetchFillsNameAndValue()
    {
        QFETCH(QString, shares);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture f;
        f.fill(QStringLiteral("旧名"), QStringLiteral("7"), QStringLiteral("9"), QStringLiteral(" 005827 "), shares);
        // When the row is not found, quote stays nullopt and fetch() returns that.
        if (found)
            f.quote = FundInfo{QStringLiteral("易方达蓝筹"), 1.2345};
        f.editor.fetchInfo();
        // The lookup is still suspended at this point, so the flag must already be set when
        // fetchInfo() returns.
        QVERIFY(f.editor.fetching());
        QCOMPARE(f.lookedUp, QStringList{QStringLiteral("005827")});
        f.lookup.finish();
        // The flag going down marks the end of the fetch. The fields are compared after it, once
        // they have their final texts.
        QTRY_VERIFY(!f.editor.fetching());
        QCOMPARE(f.editor.name(), name);
        QCOMPARE(f.editor.currentValue(), value);
        QCOMPARE(f.editor.cost(), QStringLiteral("7"));
        QCOMPARE(f.messageTexts(), QStringList{message});
    }

    // A code of blanks counts as no code: the service is not asked, the busy flag stays down and
    // the user gets no message.
    void fetchWithoutCodeDoesNothing()
    {
        Fixture f;
        f.editor.setFundCode(QStringLiteral("  "));
        f.editor.fetchInfo();
        QVERIFY(!f.editor.fetching());
        QVERIFY(f.lookedUp.isEmpty());
        QVERIFY(f.messages.isEmpty());
    }

    // Success names the deleted holding, while failure shows the error's text after its own
    // prefix.
    void deleteOutcomes_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << false << "已删除: 沪深300";
        QTest::newRow("refused") << true << "删除失败: 网络不可用";
    }
    void deleteOutcomes()
    {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        Fixture f;
        // Loading the record first supplies both the id 9 for the service and the name for the
        // success message.
        f.editor.setInvestment(QVariant::fromValue(storedFund()));
        f.editor.deleteInvestment();
        QCOMPARE(f.deleted, QList<qint64>{9});
        if (fails)
            f.removal.fail(AppError::connection(QStringLiteral("网络不可用")));
        else
            f.removal.finish();
        QTRY_COMPARE(f.messageTexts(), QStringList{message});
        // The page closes after a successful removal and stays open after a refused one. The
        // message awaited above shows that the outcome has been handled.
        QCOMPARE(f.closes.size(), fails ? 0 : 1);
    }
};

// A QCoreApplication is enough: the coroutines and signals need an event loop but no window.
QTEST_GUILESS_MAIN(TestAddInvestmentPageState)
#include "tst_add_investment_page_state.moc"
