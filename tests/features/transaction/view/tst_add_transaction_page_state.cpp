/*
 * Drives AddTransactionPageState the way the add and edit page would, without any user interface:
 * keys, type switches, account picks and saves go in, and texts, signals and ledger calls are
 * checked. Saves end in FakeLedger, which records them and can delay or fail them, while category
 * lists go through a real PreferencesStore in a temporary folder. States come from makeState,
 * which sets the accounts and waits for loading before a test acts. Account picks name a row of
 * the open sheet rather than an account id, so showSelectAccountSheet has to come before
 * chooseAccount.
 */
#include "core/errors/app_error.h"
#include "core/store/preferences_store.h"
#include "features/transaction/view/add_transaction_page_state.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The defaults matter to the picker test, which expects them back as "余额: ￥100.00 · 储蓄卡".
AccountModel account(qint64 id, const QString &name, const QString &type = QStringLiteral("储蓄卡"),
                     double balance = 100)
{
    return AccountModel({.id = id, .name = name, .type = type, .balance = balance});
}

// Records the saves handed to the ledger; fails them or holds them for a while when told.
struct FakeLedger
{
    // Holds copies of what the save handed over, so a test can inspect them after the state has
    // moved on or is gone.
    struct Call
    {
        bool isEdit;
        std::optional<TransactionModel> before;
        TransactionModel record;
    };
    QList<Call> calls;
    std::optional<AppError> failure;
    // Keeps a save running for 100 ms, which gives a test time to save again, close the screen or
    // destroy the state in the meantime.
    bool hold = false;
    int restarts = 0;

    // The lambdas capture this, so the ledger must stay at its address for as long as a state may
    // call them. Two actions are left empty; a test whose state needs them must fill them in
    // first.
    LedgerActions actions()
    {
        // The parameters are taken by value so that the coroutine keeps its own copies across the
        // wait. The captured pointer is different: it is read through the lambda object, which
        // therefore has to live until the save ends.
        return {
            .saveTransaction = [this](bool isEdit, std::optional<TransactionModel> before,
                                      TransactionModel record) -> QCoro::Task<TransactionModel> {
                // Recorded before the wait and the failure, so held and failed saves count as
                // calls too.
                calls.append({isEdit, before, record});
                if (hold)
                    co_await QCoro::sleepFor(100ms);
                // Thrown inside the coroutine, so the error reaches the state where it awaits the
                // save, not where it starts it.
                if (failure)
                    throw *failure;
                // The record goes back unchanged: a new one gets no id here.
                co_return record;
            },
            .deleteTransaction = {},
            .refreshAllCaches = {},
            .restartCollections = [this] { ++restarts; },
        };
    }
};

// The messages a state emitted, texts only.
QStringList texts(const QSignalSpy &spy)
{
    // Takes argument 0 of each emission and ignores the tone and the number that follow it in the
    // message signal.
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.at(0).toString());
    return result;
}

} // namespace

class TestAddTransactionPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and around each row of a data
    // table, so rows cannot see each other's stored categories or ledger calls.
    void init();
    void cleanup();

    void keypadSequences_data();
    void keypadSequences();
    void amountShrinksAfterTenCharacters();
    void typeSwitchKeepsInputAndFallsBackCategory_data();
    void typeSwitchKeepsInputAndFallsBackCategory();
    void accountTextsFollowTheAccountList();
    void swapNeedsBothSides();

    void saveChecks_data();
    void saveChecks();
    void savedRecordPerTypeAndMode_data();
    void savedRecordPerTypeAndMode();
    void secondSaveWhileRunningDoesNothing();
    void failedSaveKeepsInputAndFreesButton();
    void closedScreenStillRestartsButSaysNothing();

    void editModeTakesRecordValues_data();
    void editModeTakesRecordValues();

    void addCategoryRules_data();
    void addCategoryRules();
    void storedListsReplaceBuiltInOnes();
    void categoryIcons_data();
    void categoryIcons();

    void pickerTitles_data();
    void pickerTitles();
    void pickerSearch_data();
    void pickerSearch();
    void pickerMarksAndRefusals();
    void newTransferOpensToSideAfterFromSide();
    void pickerKeepsTheListItOpenedWith();

private:
    // Declared before the store that works inside it, so the folder also outlives the store when
    // the members are destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferencesStore> m_store;
    FakeLedger m_ledger;
    std::unique_ptr<AddTransactionPageState> makeState(std::optional<TransactionModel> editing = std::nullopt);
};

void TestAddTransactionPageState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<PreferencesStore>(m_dir->path());
    // Assigning a fresh value clears calls, failure, hold and restarts, while the object keeps the
    // address that the actions capture.
    m_ledger = FakeLedger();
}

void TestAddTransactionPageState::cleanup()
{
    // The store goes first because its folder is about to be deleted. The states hold a plain
    // pointer to it, but they are locals of the tests and are gone by now.
    m_store.reset();
    m_dir.reset();
}

// Builds a state that is ready for input. Without a record it is in new mode; with one it is in
// edit mode and takes over the record's values.
std::unique_ptr<AddTransactionPageState> TestAddTransactionPageState::makeState(std::optional<TransactionModel> editing)
{
    auto state = std::make_unique<AddTransactionPageState>(
        AddTransactionPageState::Services{.ledger = m_ledger.actions(), .store = m_store.get()});
    // Every change of the picker's rows is checked against QAbstractItemModel's rules.
    new QAbstractItemModelTester(state->picker(), QAbstractItemModelTester::FailureReportingMode::QtTest, state.get());
    // Ids 1, 2 and 3 sit in rows 0, 1 and 2, so chooseAccount(0) picks id 1 throughout the tests
    // that keep this list.
    state->setAccounts({account(1, QStringLiteral("招商银行")), account(2, QStringLiteral("微信")),
                        account(3, QStringLiteral("现金"), QStringLiteral("cash"))});
    // Loading reads the stored category lists, so a state used before this has ended might still
    // show the built-in ones.
    QCoro::waitFor(state->openAndLoad(std::move(editing)));
    return state;
}

// Each row gives the keys pressed on a fresh state and the text that must result. In the first row
// "12.50" already has two decimals, so the 7 is dropped; the eleven-digit row shows that digits
// before the point have no such limit.
void TestAddTransactionPageState::keypadSequences_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("amount");
    QTest::newRow("two decimals at most") << QStringList{"1", "2", ".", "5", "0", "7"} << "12.50";
    QTest::newRow("leading zeros dropped") << QStringList{"0", "0", "5"} << "5";
    QTest::newRow("point on zero") << QStringList{"."} << "0.";
    QTest::newRow("second point ignored") << QStringList{"3", ".", ".", "1"} << "3.1";
    QTest::newRow("backspace on zero") << QStringList{"⌫"} << "0";
    QTest::newRow("backspace on one digit") << QStringList{"5", "⌫"} << "0";
    QTest::newRow("backspace on trailing point") << QStringList{"1", "2", ".", "⌫"} << "12";
    QTest::newRow("clear") << QStringList{"9", "9", ".", "1", "C"} << "0";
    QTest::newRow("digit after zero point") << QStringList{".", "0", "5"} << "0.05";
    QTest::newRow("no limit on integer digits")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1"} << "12345678901";
    QTest::newRow("unknown key ignored") << QStringList{"4", "x", "+"} << "4";
}

// The state is new for each row, so the keys start from the initial "0".
void TestAddTransactionPageState::keypadSequences()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, amount);
    auto state = makeState();
    for (const QString &key : keys)
        state->pressKey(key);
    QCOMPARE(state->amountText(), amount);
}

// The text size depends on the number of characters, the point included. "1234567.12" has ten and
// keeps 52, while "12345678901" has eleven and gets 36.
void TestAddTransactionPageState::amountShrinksAfterTenCharacters()
{
    auto state = makeState();
    for (const char *key : {"1", "2", "3", "4", "5", "6", "7", ".", "1", "2"})
        state->pressKey(QString::fromLatin1(key));
    QCOMPARE(state->amountText().size(), 10);
    QCOMPARE(state->amountFontSize(), 52);
    // The two-decimal limit would swallow further digits, so ".12" is removed first. That leaves
    // seven digits, and four more make eleven.
    state->pressKey(QStringLiteral("⌫"));
    state->pressKey(QStringLiteral("⌫"));
    state->pressKey(QStringLiteral("⌫"));
    for (const char *key : {"8", "9", "0", "1"})
        state->pressKey(QString::fromLatin1(key));
    QCOMPARE(state->amountText(), QStringLiteral("12345678901"));
    QCOMPARE(state->amountFontSize(), 36);
}

// A category survives a type switch when the new type's list contains it; otherwise the first
// entry of that list is taken. "餐饮" is missing from the income list and becomes "生活费", while "其他"
// is in both lists and stays. Transfers use the income list.
void TestAddTransactionPageState::typeSwitchKeepsInputAndFallsBackCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("expense only category to income") << "餐饮"
                                                     << "income"
                                                     << "生活费";
    QTest::newRow("expense category to transfer uses the income list") << "餐饮"
                                                                       << "transfer"
                                                                       << "生活费";
    QTest::newRow("shared category stays") << "其他"
                                           << "income"
                                           << "其他";
    QTest::newRow("income category to transfer stays") << "工资"
                                                       << "transfer"
                                                       << "工资";
}

void TestAddTransactionPageState::typeSwitchKeepsInputAndFallsBackCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    auto state = makeState();
    // The starting type has to be one whose list holds the category: "工资" is an income category,
    // the others start as expenses.
    state->selectType(category == QLatin1String("工资") ? QStringLiteral("income") : QStringLiteral("expense"));
    state->selectCategory(category);
    state->pressKey(QStringLiteral("8"));
    state->setDescription(QStringLiteral("午饭"));
    state->setIncludeInBudget(true);
    state->selectType(type);
    QCOMPARE(state->selectedType(), type);
    QCOMPARE(state->selectedCategory(), expected);
    QCOMPARE(state->amountText(), QStringLiteral("8"));
    QCOMPARE(state->description(), QStringLiteral("午饭"));
    QVERIFY(state->includeInBudget());
}

// Follows one picked account through the three types. An expense shows the from-side, an income
// the to-side and a transfer both, so switching changes which id is displayed but loses none.
void TestAddTransactionPageState::accountTextsFollowTheAccountList()
{
    auto state = makeState();
    QCOMPARE(state->accountBoxText(), QStringLiteral("请选择账户"));
    state->showSelectAccountSheet(true);
    state->chooseAccount(0);
    QCOMPARE(state->accountBoxText(), QStringLiteral("招商银行"));

    // The expense's account is kept apart from the income's and comes back.
    state->selectType(QStringLiteral("income"));
    // The pick above filled the from-side; the income's to-side is still empty and shows the
    // placeholder.
    QCOMPARE(state->accountBoxText(), QStringLiteral("请选择账户"));
    QVERIFY(state->accountBoxEmpty());
    state->selectType(QStringLiteral("expense"));
    QCOMPARE(state->accountBoxText(), QStringLiteral("招商银行"));

    state->selectType(QStringLiteral("transfer"));
    QCOMPARE(state->fromAccountText(), QStringLiteral("招商银行"));
    QCOMPARE(state->toAccountText(), QStringLiteral("选择转入"));

    // A deleted account shows the placeholder, yet the id stays for the save.
    state->setAccounts({account(2, QStringLiteral("微信"))});
    QCOMPARE(state->fromAccountText(), QStringLiteral("选择转出"));
    QCOMPARE(state->fromAccountId(), std::optional<qint64>(1));
}

// Swapping with one side empty must change nothing, and with both sides set it turns 1 to 2 into 2
// to 1.
void TestAddTransactionPageState::swapNeedsBothSides()
{
    auto state = makeState();
    state->selectType(QStringLiteral("transfer"));
    QVERIFY(!state->canSwap());
    state->showSelectAccountSheet(true);
    state->chooseAccount(0); // opens the to-side at once
    QVERIFY(!state->canSwap());
    state->swapAccounts();
    QCOMPARE(state->fromAccountId(), std::optional<qint64>(1));
    // Row 1 goes to the to-side, because the sheet moved on to that side after the first pick.
    state->chooseAccount(1);
    QVERIFY(state->canSwap());
    state->swapAccounts();
    QCOMPARE(state->fromAccountId(), std::optional<qint64>(2));
    QCOMPARE(state->toAccountId(), std::optional<qint64>(1));
}

// The rows also fix the order of the checks: with neither amount nor accounts, the amount is
// reported first. The rows for an expense or income without account fill the opposite side, which
// must not be accepted as a substitute.
void TestAddTransactionPageState::saveChecks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("from"); // 0: none
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message");
    const QStringList five{"5"};
    QTest::newRow("zero") << "expense" << QStringList{} << 1 << 0 << "请输入有效金额";
    QTest::newRow("zero and point") << "expense" << QStringList{"."} << 1 << 0 << "请输入有效金额";
    // The text "0.00" is not the initial "0", yet its value is still zero and must be refused.
    QTest::newRow("zero point zero zero") << "income" << QStringList{".", "0", "0"} << 0 << 1 << "请输入有效金额";
    QTest::newRow("amount before accounts") << "transfer" << QStringList{} << 0 << 0 << "请输入有效金额";
    QTest::newRow("transfer without from") << "transfer" << five << 0 << 2 << "请选择转出账户";
    QTest::newRow("transfer without to") << "transfer" << five << 1 << 0 << "请选择转入账户";
    QTest::newRow("transfer same account") << "transfer" << five << 2 << 2 << "转出账户与转入账户不能相同";
    QTest::newRow("expense without account") << "expense" << five << 0 << 2 << "请选择支出账户";
    QTest::newRow("income without account") << "income" << five << 1 << 0 << "请选择收入账户";
}

// Each row must end with one message, no ledger call and a state that is ready for another
// attempt.
void TestAddTransactionPageState::saveChecks()
{
    QFETCH(QString, type);
    QFETCH(QStringList, keys);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, message);
    // The ids come in through an edited record, which also allows the same id on both sides.
    TransactionModel editing({.id = 7,
                              .fromAccount = from ? std::optional<qint64>(from) : std::nullopt,
                              .toAccount = to ? std::optional<qint64>(to) : std::nullopt,
                              .amount = 1,
                              .type = type});
    auto state = makeState(editing);
    // Clears the amount of 1 taken from the record, so that the row's keys alone decide it; with
    // no keys the amount is zero.
    state->pressKey(QStringLiteral("C"));
    for (const QString &key : keys)
        state->pressKey(key);
    // Attached after the setup, so that it holds messages of the save alone.
    QSignalSpy messages(state.get(), &AddTransactionPageState::message);
    QCoro::waitFor(state->saveTransaction());
    QCOMPARE(texts(messages), QStringList{message});
    QVERIFY(m_ledger.calls.isEmpty());
    QVERIFY(!state->isSaving());
}

// Lists which account sides and which category each type may store, for new and for edited
// records. A plain transfer stores no category; one counted in the budget stores "计入预算". The
// income rows set the budget flag as well, and there it must not touch the category.
void TestAddTransactionPageState::savedRecordPerTypeAndMode_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("includeInBudget");
    QTest::addColumn<std::optional<qint64>>("from");
    QTest::addColumn<std::optional<qint64>>("to");
    QTest::addColumn<std::optional<QString>>("category");
    const std::optional<qint64> none;
    const std::optional<QString> noCategory;
    for (bool edit : {false, true}) {
        const char *mode = edit ? "edit " : "new ";
        // The edited record's "生活费划拨" is in neither list, so the first entry stands in.
        QTest::addRow("%sexpense", mode) << edit << "expense" << false << std::optional<qint64>(1) << none
                                         << std::optional<QString>(edit ? "餐饮" : "其他");
        // When editing, the category falls back twice: loading turns the unknown one into "餐饮",
        // and the switch to income turns that into "生活费". A new record starts with "其他", which is
        // in both lists.
        QTest::addRow("%sincome", mode) << edit << "income" << true << none << std::optional<qint64>(2)
                                        << std::optional<QString>(edit ? "生活费" : "其他");
        QTest::addRow("%stransfer", mode)
            << edit << "transfer" << false << std::optional<qint64>(1) << std::optional<qint64>(2) << noCategory;
        QTest::addRow("%stransfer in budget", mode) << edit << "transfer" << true << std::optional<qint64>(1)
                                                    << std::optional<qint64>(2) << std::optional<QString>("计入预算");
    }
}

// Saves once and compares the record handed to the ledger, field by field, then checks what
// follows a successful save: one restart, one saved signal and one message.
void TestAddTransactionPageState::savedRecordPerTypeAndMode()
{
    QFETCH(bool, edit);
    QFETCH(QString, type);
    QFETCH(bool, includeInBudget);
    QFETCH(std::optional<qint64>, from);
    QFETCH(std::optional<qint64>, to);
    QFETCH(std::optional<QString>, category);
    // Both sides are always set, so the record shows which one each type drops.
    const RecordTime then = *RecordTime::fromIsoText(u"2026-03-01T08:30:00");
    std::optional<TransactionModel> editing;
    if (edit)
        editing = TransactionModel({.id = 41,
                                    .fromAccount = 1,
                                    .toAccount = 2,
                                    .amount = 3,
                                    .type = "expense",
                                    .category = "生活费划拨",
                                    .time = then});
    auto state = makeState(editing);
    // Choosing both accounts as a transfer takes a single sheet: row 0 sets the from-side to id 1,
    // the sheet moves on, and row 1 sets the to-side to id 2.
    if (!edit) {
        state->selectType(QStringLiteral("transfer"));
        state->showSelectAccountSheet(true);
        state->chooseAccount(0);
        state->chooseAccount(1);
    }
    state->selectType(type);
    state->setIncludeInBudget(includeInBudget);
    state->pressKey(QStringLiteral("C"));
    // Leaves the text at "12." with nothing after the point, which must be saved as 12.0.
    for (const char *key : {"1", "2", "."})
        state->pressKey(QString::fromLatin1(key));
    // Blanks alone are saved as an empty text, not as a missing description.
    state->setDescription(QStringLiteral("   "));
    QSignalSpy messages(state.get(), &AddTransactionPageState::message);
    QSignalSpy saved(state.get(), &AddTransactionPageState::saved);
    // Taken just before the save, as the lower bound for a new record's time. An edited record
    // must keep its old time instead.
    const qint64 before = RecordTime::now().microsecondsSinceEpoch();
    QCoro::waitFor(state->saveTransaction());

    QCOMPARE(m_ledger.calls.size(), 1);
    const FakeLedger::Call &call = m_ledger.calls.first();
    QCOMPARE(call.isEdit, edit);
    QCOMPARE(call.before.has_value(), edit);
    const TransactionModel &record = call.record;
    QCOMPARE(record.id(), edit ? std::optional<qint64>(41) : std::nullopt);
    QCOMPARE(record.type(), type);
    QCOMPARE(record.amount(), 12.0);
    QCOMPARE(record.fromAccount(), from);
    QCOMPARE(record.toAccount(), to);
    QCOMPARE(record.category(), category);
    QCOMPARE(record.description(), std::optional<QString>(QString()));
    if (edit)
        QCOMPARE(record.time().toIsoText(), then.toIsoText());
    else
        QVERIFY(record.time().microsecondsSinceEpoch() >= before);

    QCOMPARE(m_ledger.restarts, 1);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toString(), edit ? QStringLiteral("修改已保存") : QStringLiteral("记账成功！"));
    QCOMPARE(messages.first().at(1).value<AppContext::Tone>(), AppContext::Tone::Success);
    QCOMPARE(messages.first().at(2).toInt(), 1000);
}

// The second save is started while the first still waits in the ledger, and must end without
// reaching it.
void TestAddTransactionPageState::secondSaveWhileRunningDoesNothing()
{
    auto state = makeState();
    state->pressKey(QStringLiteral("5"));
    state->showSelectAccountSheet(true);
    state->chooseAccount(0);
    m_ledger.hold = true;
    // A QCoro task starts running when it is called, so the save is already waiting in the ledger
    // when the next line looks at isSaving.
    QCoro::Task<> first = state->saveTransaction();
    QVERIFY(state->isSaving());
    QCoro::waitFor(state->saveTransaction());
    // The first save has to finish before the test ends, as it still works with the state. A task
    // can be moved but not copied.
    QCoro::waitFor(std::move(first));
    QCOMPARE(m_ledger.calls.size(), 1);
}

// A failed save must lose nothing the user typed: the same state saves again without new input
// once the ledger works.
void TestAddTransactionPageState::failedSaveKeepsInputAndFreesButton()
{
    auto state = makeState();
    state->pressKey(QStringLiteral("5"));
    state->showSelectAccountSheet(true);
    state->chooseAccount(2);
    state->setDescription(QStringLiteral("打车"));
    m_ledger.failure = AppError::backend(QStringLiteral("余额更新失败"));
    QSignalSpy messages(state.get(), &AddTransactionPageState::message);
    QSignalSpy saved(state.get(), &AddTransactionPageState::saved);
    QCoro::waitFor(state->saveTransaction());
    QCOMPARE(texts(messages), QStringList{QStringLiteral("错误: 余额更新失败")});
    QVERIFY(saved.isEmpty());
    QVERIFY(!state->isSaving());
    // The collections are restarted after a successful save, not after a failed one.
    QCOMPARE(m_ledger.restarts, 0);
    QCOMPARE(state->amountText(), QStringLiteral("5"));
    QCOMPARE(state->description(), QStringLiteral("打车"));

    m_ledger.failure.reset();
    QCoro::waitFor(state->saveTransaction());
    // Two calls, because the ledger records the failed one as well.
    QCOMPARE(m_ledger.calls.size(), 2);
    QCOMPARE(saved.size(), 1);
}

// Covers two ways of leaving during a save: the state is destroyed, or it is closed and lives on.
// In both the ledger call completes and the collections restart, since the data has changed
// whether or not the page is there.
void TestAddTransactionPageState::closedScreenStillRestartsButSaysNothing()
{
    auto state = makeState();
    state->pressKey(QStringLiteral("5"));
    state->showSelectAccountSheet(true);
    state->chooseAccount(0);
    m_ledger.hold = true;
    QCoro::Task<> saving = state->saveTransaction();
    // The save is suspended in the ledger at this point, so when it resumes it must get by without
    // the state that started it.
    state.reset();
    QCoro::waitFor(std::move(saving));
    QCOMPARE(m_ledger.calls.size(), 1);
    QCOMPARE(m_ledger.restarts, 1);

    // Closed but still alive (the screen's leaving animation): no message, no second going back.
    auto leaving = makeState();
    leaving->pressKey(QStringLiteral("5"));
    leaving->showSelectAccountSheet(true);
    leaving->chooseAccount(0);
    QSignalSpy messages(leaving.get(), &AddTransactionPageState::message);
    QSignalSpy saved(leaving.get(), &AddTransactionPageState::saved);
    QCoro::Task<> second = leaving->saveTransaction();
    leaving->close();
    QCoro::waitFor(std::move(second));
    // The same ledger serves both halves and is still holding, so the counts are totals: one call
    // and one restart from each half.
    QCOMPARE(m_ledger.calls.size(), 2);
    QCOMPARE(m_ledger.restarts, 2);
    QVERIFY(messages.isEmpty());
    QVERIFY(saved.isEmpty());
}

// Amounts lose a needless fraction, 100.0 becoming "100", while 12.5 stays "12.5". An unknown
// category falls back to the first entry of the list, whereas a missing one gives "其他". For
// transfers the category tells whether the budget flag is set, and both texts listed here set it;
// neither is in the income list, so "生活费" is selected.
void TestAddTransactionPageState::editModeTakesRecordValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("selectedCategory");
    QTest::addColumn<bool>("includeInBudget");
    QTest::newRow("whole amount") << "expense" << 100.0 << std::optional<QString>("餐饮") << "100"
                                  << "餐饮" << false;
    QTest::newRow("decimal amount") << "income" << 12.5 << std::optional<QString>("工资") << "12.5"
                                    << "工资" << false;
    QTest::newRow("unknown expense category") << "expense" << 3.0 << std::optional<QString>("宠物") << "3"
                                              << "餐饮" << false;
    QTest::newRow("no category") << "expense" << 3.0 << std::optional<QString>() << "3"
                                 << "其他" << false;
    QTest::newRow("allowance transfer") << "transfer" << 500.0 << std::optional<QString>("生活费划拨") << "500"
                                        << "生活费" << true;
    QTest::newRow("budget transfer") << "transfer" << 1.0 << std::optional<QString>("计入预算") << "1"
                                     << "生活费" << true;
}

// Loads the record and checks the fields right away, without input in between, so the values can
// come from the record or the state's own fallbacks alone.
void TestAddTransactionPageState::editModeTakesRecordValues()
{
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(std::optional<QString>, category);
    QFETCH(QString, amountText);
    QFETCH(QString, selectedCategory);
    QFETCH(bool, includeInBudget);
    auto state = makeState(TransactionModel({.id = 5,
                                             .fromAccount = 1,
                                             .toAccount = 2,
                                             .amount = amount,
                                             .type = type,
                                             .category = category,
                                             .description = "旧备注"}));
    QVERIFY(state->editMode());
    QCOMPARE(state->title(), QStringLiteral("编辑流水"));
    QCOMPARE(state->saveText(), QStringLiteral("保存"));
    QCOMPARE(state->selectedType(), type);
    QCOMPARE(state->amountText(), amountText);
    QCOMPARE(state->selectedCategory(), selectedCategory);
    QCOMPARE(state->includeInBudget(), includeInBudget);
    QCOMPARE(state->description(), QStringLiteral("旧备注"));
}

// New names go in front of the last entry, so "其他" stays at the end: after "水电费" and "宠物" the list
// ends with "水电费", "宠物", "其他". A name that exists after trimming is just selected and adds no
// second entry.
void TestAddTransactionPageState::addCategoryRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("selected");
    const QStringList expense{"餐饮", "购物", "娱乐", "学习", "交通", "住"};
    QTest::newRow("first custom expense")
        << "expense" << QStringList{"水电费"} << (expense + QStringList{"水电费", "其他"}) << "水电费";
    QTest::newRow("second goes before the last")
        << "expense" << QStringList{"水电费", "宠物"} << (expense + QStringList{"水电费", "宠物", "其他"}) << "宠物";
    QTest::newRow("existing name") << "expense" << QStringList{"其他"} << (expense + QStringList{"其他"}) << "其他";
    QTest::newRow("existing after trimming")
        << "expense" << QStringList{"  购物 "} << (expense + QStringList{"其他"}) << "购物";
    QTest::newRow("income") << "income" << QStringList{"红包"}
                            << QStringList{"生活费", "返利", "工资", "理财收益", "红包", "其他"} << "红包";
    QTest::newRow("transfer uses the income list")
        << "transfer" << QStringList{"奖金"} << QStringList{"生活费", "返利", "工资", "理财收益", "奖金", "其他"}
        << "奖金";
}

// Adds the names one by one, then checks the selection, the stored list and what a newly opened
// screen reads back.
void TestAddTransactionPageState::addCategoryRules()
{
    QFETCH(QString, type);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(QString, selected);
    auto state = makeState();
    state->selectType(type);
    for (const QString &name : typed) {
        state->setNewCategoryText(name);
        QVERIFY(state->addCustomCategory());
        // The input is emptied after a name is accepted, also when that name was already in the
        // list.
        QCOMPARE(state->newCategoryText(), QString());
    }
    QCOMPARE(state->selectedCategory(), selected);
    // Expenses have a list of their own, while incomes and transfers share the other one. The key
    // of the list that was not edited must remain unset.
    const QString key = type == QLatin1String("expense") ? "custom_expense_categories" : "custom_income_categories";
    const QString otherKey =
        type == QLatin1String("expense") ? "custom_income_categories" : "custom_expense_categories";
    QCOMPARE(QCoro::waitFor(m_store->getStringList(key)), std::optional<QStringList>(stored));
    QCOMPARE(QCoro::waitFor(m_store->getStringList(otherKey)), std::nullopt);

    // A fresh screen reads the list back.
    auto reopened = makeState();
    reopened->selectType(type);
    QCOMPARE(reopened->categories(), stored);
}

// Starts with a refused name and goes on to lists that were stored before the screen opened.
void TestAddTransactionPageState::storedListsReplaceBuiltInOnes()
{
    auto state = makeState();
    QCOMPARE(state->addCategoryTitle(), QStringLiteral("添加支出分类"));
    state->setNewCategoryText(QStringLiteral("   "));
    // A blank name is refused: the typed text stays and nothing is written to the store.
    QVERIFY(!state->addCustomCategory());
    QCOMPARE(state->newCategoryText(), QStringLiteral("   "));
    QCOMPARE(QCoro::waitFor(m_store->getStringList(QStringLiteral("custom_expense_categories"))), std::nullopt);

    // A stored list replaces the built-in one entirely, and an edited category missing from it
    // falls back to its first entry.
    QCoro::waitFor(m_store->setStringList(QStringLiteral("custom_expense_categories"), {"房租", "其他"}));
    auto edited = makeState(TransactionModel({.fromAccount = 1, .amount = 1, .type = "expense", .category = "餐饮"}));
    QCOMPARE(edited->categories(), (QStringList{"房租", "其他"}));
    QCOMPARE(edited->selectedCategory(), QStringLiteral("房租"));
    edited->selectType(QStringLiteral("income"));
    QCOMPARE(edited->addCategoryTitle(), QStringLiteral("添加收入分类"));
    QCOMPARE(edited->categories().first(), QStringLiteral("生活费"));

    // An income list stored as the wrong kind keeps the built-in income list, and the good
    // expense list is still used.
    QCoro::waitFor(m_store->setString(QStringLiteral("custom_income_categories"), QStringLiteral("奖金")));
    auto mixed = makeState();
    QCOMPARE(mixed->categories(), (QStringList{"房租", "其他"}));
    mixed->selectType(QStringLiteral("income"));
    QCOMPARE(mixed->categories().first(), QStringLiteral("生活费"));
}

// The icon is looked up by the exact name. A custom category gets the general icon, and so does "
// 餐饮" because of its leading blank.
void TestAddTransactionPageState::categoryIcons_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("icon");
    QTest::newRow("built-in expense") << "餐饮"
                                      << "restaurant";
    QTest::newRow("built-in income") << "理财收益"
                                     << "trending_up";
    QTest::newRow("shared") << "其他"
                            << "more_horiz";
    QTest::newRow("custom") << "水电费"
                            << "local_offer";
    QTest::newRow("not trimmed") << " 餐饮"
                                 << "local_offer";
}

void TestAddTransactionPageState::categoryIcons()
{
    QFETCH(QString, category);
    QFETCH(QString, icon);
    QCOMPARE(makeState()->categoryIcon(category), icon);
}

// The side changes the title for transfers only; an expense or income has one account, so both
// sides give the same words.
void TestAddTransactionPageState::pickerTitles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("fromSide");
    QTest::addColumn<QString>("title");
    QTest::newRow("transfer from") << "transfer" << true << "选择转出账户";
    QTest::newRow("transfer to") << "transfer" << false << "选择转入账户";
    QTest::newRow("expense from") << "expense" << true << "选择支出账户";
    QTest::newRow("expense to") << "expense" << false << "选择支出账户";
    QTest::newRow("income from") << "income" << true << "选择收入账户";
    QTest::newRow("income to") << "income" << false << "选择收入账户";
}

void TestAddTransactionPageState::pickerTitles()
{
    QFETCH(QString, type);
    QFETCH(bool, fromSide);
    QFETCH(QString, title);
    auto state = makeState();
    state->selectType(type);
    state->showSelectAccountSheet(fromSide);
    QCOMPARE(state->picker()->title(), title);
    // The side that was asked for is kept even where the title does not show it.
    QCOMPARE(state->picker()->fromSide(), fromSide);
}

// The search field appears from six accounts on. Search text is trimmed and compared without
// regard to case, against the name and the account type: " credit " finds "招商信用卡" through its type
// "Credit". Blanks alone match every account.
void TestAddTransactionPageState::pickerSearch_data()
{
    QTest::addColumn<int>("accounts");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");
    const QStringList six{"ICBC 储蓄", "Alipay", "微信", "现金", "招商信用卡", "公交卡"};
    QTest::newRow("five: no search field") << 5 << "" << six.mid(0, 5);
    QTest::newRow("six: every account") << 6 << "  " << six;
    QTest::newRow("name in other case") << 6 << "icbc" << QStringList{"ICBC 储蓄"};
    QTest::newRow("type text") << 6 << " credit " << QStringList{"招商信用卡"};
    QTest::newRow("nothing matches") << 6 << "基金" << QStringList{};
}

void TestAddTransactionPageState::pickerSearch()
{
    QFETCH(int, accounts);
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    const QList<AccountModel> all{
        account(1, "ICBC 储蓄"),    account(2, "Alipay", "ewallet"),    account(3, "微信", "ewallet"),
        account(4, "现金", "cash"), account(5, "招商信用卡", "Credit"), account(6, "公交卡", "card")};
    auto state = makeState();
    state->setAccounts(all.mid(0, accounts));
    state->showSelectAccountSheet(true);
    AccountPickerModel *picker = state->picker();
    // Five accounts give no search field, six do.
    QCOMPARE(picker->showSearch(), accounts > 5);
    picker->setSearchText(search);
    QStringList shown;
    for (int row = 0; row < picker->rowCount(); ++row)
        shown.append(picker->data(picker->index(row), AccountPickerModel::NameRole).toString());
    QCOMPARE(shown, names);
    // The count is that of all accounts, not of those the search leaves visible.
    QCOMPARE(picker->countText(), QStringLiteral("共 %1 个账户").arg(accounts));
    QCOMPARE(picker->noMatch(), names.isEmpty());

    // The search starts empty each time the sheet opens.
    state->showSelectAccountSheet(true);
    QCOMPARE(picker->searchText(), QString());
    QCOMPARE(picker->rowCount(), accounts);
}

// The same account on both sides matters to transfers alone. The test therefore uses account 1 for
// an expense and an income first, then switches to a transfer and expects marks and a refusal.
void TestAddTransactionPageState::pickerMarksAndRefusals()
{
    auto state = makeState();
    AccountPickerModel *picker = state->picker();
    const auto mark = [picker](int row) {
        return picker->data(picker->index(row), AccountPickerModel::OtherSideTextRole).toString();
    };
    const auto chosen = [picker](int row) {
        return picker->data(picker->index(row), AccountPickerModel::ChosenRole).toBool();
    };

    // An expense and an income on the same account: no marks, no refusal.
    state->showSelectAccountSheet(true);
    state->chooseAccount(0);
    state->selectType(QStringLiteral("income"));
    state->showSelectAccountSheet(false);
    QVERIFY(!chosen(0));
    QCOMPARE(mark(0), QString());
    QSignalSpy messages(state.get(), &AddTransactionPageState::message);
    QSignalSpy done(state.get(), &AddTransactionPageState::accountPickerDone);
    // The from-side still holds id 1 from the expense, yet the income may use it too.
    state->chooseAccount(0);
    QVERIFY(messages.isEmpty());
    QCOMPARE(state->toAccountId(), std::optional<qint64>(1));

    // A transfer from 1 to 2 after switching.
    state->selectType(QStringLiteral("transfer"));
    state->showSelectAccountSheet(false);
    // After the switch both sides hold id 1; this moves the to-side to id 2 and makes the transfer
    // valid.
    state->chooseAccount(1);
    state->showSelectAccountSheet(true);
    QVERIFY(chosen(0));
    QCOMPARE(mark(1), QStringLiteral("已设为转入"));
    QCOMPARE(picker->data(picker->index(0), AccountPickerModel::DetailRole).toString(),
             QStringLiteral("余额: ￥100.00 · 储蓄卡"));
    state->showSelectAccountSheet(false);
    QCOMPARE(mark(0), QStringLiteral("已设为转出"));
    QCOMPARE(mark(1), QString()); // chosen here: the check mark instead

    // Drops the signals of the earlier picks, so that the next checks see the refused pick alone.
    done.clear();
    // Id 1 is already the from-side. The pick is refused with a message, the sheet stays open and
    // the to-side keeps id 2.
    state->chooseAccount(0);
    QCOMPARE(texts(messages), QStringList{QStringLiteral("转出账户与转入账户不能相同")});
    QVERIFY(done.isEmpty());
    QCOMPARE(state->toAccountId(), std::optional<qint64>(2));

    // Choosing the chosen account again closes the sheet.
    state->chooseAccount(1);
    QCOMPARE(done.size(), 1);
}

// After the from-side is picked, the sheet asks for the to-side by itself, but only while that
// side is empty. Counting the requests shows whether it opened again.
void TestAddTransactionPageState::newTransferOpensToSideAfterFromSide()
{
    auto state = makeState();
    state->selectType(QStringLiteral("transfer"));
    QSignalSpy requested(state.get(), &AddTransactionPageState::accountPickerRequested);

    state->showSelectAccountSheet(false);
    state->chooseAccount(2); // to-side first: nothing more opens
    QCOMPARE(requested.size(), 1);

    state->showSelectAccountSheet(true);
    state->chooseAccount(0); // to-side already chosen
    QCOMPARE(requested.size(), 2);

    auto fresh = makeState();
    fresh->selectType(QStringLiteral("transfer"));
    QSignalSpy freshRequested(fresh.get(), &AddTransactionPageState::accountPickerRequested);
    fresh->showSelectAccountSheet(true);
    fresh->chooseAccount(0);
    // One request came from the test and one from the state after the pick.
    QCOMPARE(freshRequested.size(), 2);
    QVERIFY(!fresh->picker()->fromSide());
    QCOMPARE(fresh->picker()->title(), QStringLiteral("选择转入账户"));
}

// The sheet works on the accounts it was opened with; a change to the list reaches it at the next
// opening, so rows do not shift under the user's finger.
void TestAddTransactionPageState::pickerKeepsTheListItOpenedWith()
{
    auto state = makeState();
    state->setAccounts({});
    state->showSelectAccountSheet(true);
    QVERIFY(!state->picker()->hasAccounts());
    // Having no accounts is a different case from a search without a match, and must not be
    // reported as one.
    QVERIFY(!state->picker()->noMatch());
    state->setAccounts({account(9, QStringLiteral("新卡"))});
    QCOMPARE(state->picker()->rowCount(), 0);
    state->showSelectAccountSheet(true);
    QCOMPARE(state->picker()->rowCount(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed but there is an event loop for
// the coroutines and their timers. The .moc include below is required because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestAddTransactionPageState)
#include "tst_add_transaction_page_state.moc"
