/*
 * Checks what the transaction list shows and does, without a view. Sample transactions and
 * accounts go in through setData, filters and card choices are applied to the state, and results
 * are read back from its row model, getters and signals. The row model is one flat list in which
 * each day's header row comes before that day's cards. Ledger actions are replaced by lambdas that
 * record their calls or fail on demand; some are coroutines that sleep, so a test can look at the
 * state while an action is still running.
 */
#include "core/errors/app_error.h"
#include "core/ledger/transaction_types.h"
#include "features/transaction/view/transaction_list_page_state.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8), set by the test registration.
namespace {

using Tx = TransactionModel;

// The list state of the tests: every change of its row model is checked against
// QAbstractItemModel's rules as it happens.
struct CheckedListState : TransactionListPageState
{
    // The default suits tests that only set data, filter or choose cards. Tests that delete or
    // refresh pass their own ledger actions.
    explicit CheckedListState(Services services = {})
        : TransactionListPageState(std::move(services))
    {}
    // As a member of the derived struct, the tester is built after the base that provides rows()
    // and destroyed before it, so it never outlives the model it watches. In QtTest mode a broken
    // model rule counts as a failure of the running test.
    QAbstractItemModelTester tester{rows(), QAbstractItemModelTester::FailureReportingMode::QtTest};
};

RecordTime at(const char *iso)
{
    // The result is dereferenced without a check, so the text must parse. A text without an offset
    // has to count as local time: read as UTC, 23:59 on the 2nd would be 07:59 on the 3rd here,
    // and transaction 2 would join transaction 1's day.
    return *RecordTime::fromIsoText(QString::fromLatin1(iso));
}

QList<AccountModel> accounts()
{
    // The ledger's records refer to these ids, 1 and 2. An id outside this list, such as the 99
    // used in the card tests, stands for a deleted account.
    return {AccountModel({.id = 1, .name = "招商银行", .type = "bank"}),
            AccountModel({.id = 2, .name = "微信", .type = "ewallet"})};
}

// Three local days, newest first as delivered, with a pair around midnight.
QList<TransactionModel> ledger()
{
    // Other tests edit copies of this list by position: index 2 is id 3, index 3 is id 4 and index
    // 4 is id 5, so a reordering here changes what they test. Id 4, from the 1st, sits between
    // records of the 2nd; grouping therefore has to go by date and cannot just start a new header
    // whenever the day differs from the previous record's.
    return {
        Tx({.id = 1,
            .fromAccount = 1,
            .amount = 30,
            .type = "expense",
            .category = "餐饮",
            .time = at("2026-05-03T00:01:00")}),
        Tx({.id = 2,
            .fromAccount = 1,
            .amount = 12.5,
            .type = "expense",
            .category = " 餐饮 ",
            .time = at("2026-05-02T23:59:00")}),
        Tx({.id = 3,
            .toAccount = 2,
            .amount = 100,
            .type = "income",
            .category = "工资",
            .time = at("2026-05-02T09:00:00")}),
        Tx({.id = 4,
            .fromAccount = 1,
            .toAccount = 2,
            .amount = 50,
            .type = "transfer",
            .time = at("2026-05-01T10:00:00")}),
        Tx({.id = 5,
            .fromAccount = 2,
            .amount = 8,
            .type = "expense",
            .category = "",
            .time = at("2026-05-02T08:00:00")}),
        Tx({.id = 6, .fromAccount = 2, .amount = 2, .type = "expense", .time = at("2026-05-02T07:00:00")}),
        // Stored in UTC: 2026-05-02T20:00 local.
        Tx({.id = 7,
            .fromAccount = 1,
            .amount = 5,
            .type = "expense",
            .category = "交通",
            .time = at("2026-05-02T12:00:00Z")}),
    };
}

// The rows as short texts: "# date | totals" for a header, the id for a card.
QStringList rowTexts(TransactionListPageState &state)
{
    TransactionListModel *model = state.rows();
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        // The header check has to come first, because a header row has no transaction to
        // dereference. Only the id of a card is kept, so this text shows grouping and order but
        // not a changed amount or account name.
        if (model->data(index, TransactionListModel::HeaderRole).toBool())
            result.append(QStringLiteral("# %1 | %2")
                              .arg(model->data(index, TransactionListModel::DateRole).toString(),
                                   model->data(index, TransactionListModel::TotalsRole).toString()));
        else
            result.append(QString::number(*model->transactionAt(row)->id()));
    }
    return result;
}

int rowOf(TransactionListPageState &state, qint64 id)
{
    for (int row = 0; row < state.rows()->rowCount(); ++row) {
        // Header rows give a null pointer here and are skipped. A record without an id cannot
        // match either, since an empty optional is unequal to every number.
        const TransactionModel *transaction = state.rows()->transactionAt(row);
        if (transaction && transaction->id() == id)
            return row;
    }
    // Callers pass the result straight on as a row, so they must ask for an id that the current
    // filter lets through.
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data instead fills the table for the
// test of the same name, which then runs once per table row. Every test builds its own state, so
// none depends on another having run.
class TestTransactionListPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsAndTotalsPerFilter_data();
    void groupsAndTotalsPerFilter();
    void typeChangeClearsCategory();
    void offeredCategories_data();
    void offeredCategories();
    void cardTexts_data();
    void cardTexts();
    void accountBadgeWithoutAccounts();
    void cashbackAction();
    void actionsApplyToTheChosenCard();
    void deleteOutcomes();
    void statusViews();
    void pullToRefresh();
    void dataChangeKeepsUnchangedRows_data();
    void dataChangeKeepsUnchangedRows();
};

void TestTransactionListPageState::groupsAndTotalsPerFilter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("summary");
    // The 2nd has expenses of 12.5 + 8 + 2 + 5 = 27.50 and one income of 100. Cards within a day
    // keep the delivered order: id 7, at 20:00 local, still comes last. The 1st holds only a
    // transfer, which is neither expense nor income, so its totals are empty. An empty summary
    // column means that no summary is shown.
    QTest::newRow("all") << "all"
                         << "all"
                         << QStringList{"# 2026-05-03 | 出: ￥30.00",
                                        "1",
                                        "# 2026-05-02 | 出: ￥27.50  入: ￥100.00",
                                        "2",
                                        "3",
                                        "5",
                                        "6",
                                        "7",
                                        "# 2026-05-01 | ",
                                        "4"}
                         << "";
    // With incomes and transfers filtered out, the header of the 2nd loses its income part and the
    // day of the 1st disappears. The summary spans all days: 30 + 27.50 = 57.50.
    QTest::newRow("expense")
        << "expense"
        << "all" << QStringList{"# 2026-05-03 | 出: ￥30.00", "1", "# 2026-05-02 | 出: ￥27.50", "2", "5", "6", "7"}
        << "当前筛选: 全部支出 共计: ￥57.50";
    // Id 2 is stored with spaces around its category and must still match the trimmed filter,
    // giving 30 + 12.50 = 42.50. The header totals count only the cards that pass the filter, so
    // the 2nd shows 12.50 and not 27.50.
    QTest::newRow("expense category, untrimmed record too")
        << "expense"
        << "餐饮" << QStringList{"# 2026-05-03 | 出: ￥30.00", "1", "# 2026-05-02 | 出: ￥12.50", "2"}
        << "当前分类: 餐饮 共计: ￥42.50";
    // The summary does add up transfers, although the day header leaves them out.
    QTest::newRow("transfer") << "transfer"
                              << "all" << QStringList{"# 2026-05-01 | ", "4"} << "当前筛选: 全部转账 共计: ￥50.00";
    // A filter that matches nothing leaves no rows, not even headers, but the summary stays
    // visible with a total of zero.
    QTest::newRow("category with nothing") << "income"
                                           << "餐饮" << QStringList{} << "当前分类: 餐饮 共计: ￥0.00";
}

void TestTransactionListPageState::groupsAndTotalsPerFilter()
{
    QFETCH(QString, type);
    QFETCH(QString, category);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    CheckedListState state;
    state.setData(ledger(), accounts(), {});
    // The type has to be set before the category, because setting a type puts the category back to
    // "all".
    state.setTypeFilter(type);
    state.setCategoryFilter(category);
    QCOMPARE(rowTexts(state), rows);
    // Emptiness refers to the filtered rows: the ledger itself is never empty here, yet the last
    // table row expects true.
    QCOMPARE(state.isEmpty(), rows.isEmpty());
    QCOMPARE(state.showSummary(), !summary.isEmpty());
    if (state.showSummary())
        QCOMPARE(state.summaryLabel() + " " + state.summaryTotal(), summary);
}

void TestTransactionListPageState::typeChangeClearsCategory()
{
    CheckedListState state;
    state.setData(ledger(), accounts(), {});
    state.setTypeFilter(QStringLiteral("expense"));
    state.setCategoryFilter(QStringLiteral("餐饮"));
    // A category kept across this change would leave the income list filtered by an expense
    // category, which matches none of its records.
    state.setTypeFilter(QStringLiteral("income"));
    QCOMPARE(state.categoryFilter(), QStringLiteral("all"));
    QCOMPARE(state.summaryLabel(), QStringLiteral("当前筛选: 全部收入"));
    // Choosing the segment that is already chosen also clears the category.
    state.setCategoryFilter(QStringLiteral("工资"));
    state.setTypeFilter(QStringLiteral("income"));
    QCOMPARE(state.categoryFilter(), QStringLiteral("all"));
}

void TestTransactionListPageState::offeredCategories_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("all offers none") << "all" << QStringList{};
    // Ids 1 and 2 give the same category once trimmed, while id 5 (empty) and id 6 (none) give
    // nothing. Id 7 is delivered last, yet its category is expected first, which shows the
    // sorting.
    QTest::newRow("expense: trimmed, distinct, sorted, no empty ones") << "expense" << QStringList{"交通", "餐饮"};
    QTest::newRow("income") << "income" << QStringList{"工资"};
    QTest::newRow("transfer offers none") << "transfer" << QStringList{};
}

void TestTransactionListPageState::offeredCategories()
{
    QFETCH(QString, type);
    QFETCH(QStringList, categories);
    CheckedListState state;
    state.setData(ledger(), accounts(), {});
    state.setTypeFilter(type);
    QCOMPARE(state.categories(), categories);
    QCOMPARE(state.showCategoryRow(), !categories.isEmpty());
}

void TestTransactionListPageState::cardTexts_data()
{
    // The values streamed into each row below must follow the order of these columns, and the
    // names must match those given to QFETCH in the test.
    QTest::addColumn<Tx>("transaction");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("time");
    // The 30 seconds show that the time is cut to the minute and not rounded, which would give
    // 00:00.
    const RecordTime time = at("2026-05-02T23:59:30");
    // The description wins over the category as the title. The amount is rounded to two decimals,
    // 3.456 to 3.46.
    QTest::newRow("note first") << Tx({.id = 1,
                                       .fromAccount = 2,
                                       .amount = 3.456,
                                       .type = "expense",
                                       .category = "餐饮",
                                       .description = "早餐",
                                       .time = time})
                                << "早餐"
                                << "微信"
                                << "- ¥ 3.46"
                                << "remove"
                                << "23:59";
    // An empty description counts as no description, so the title falls back to the category. An
    // income names the receiving account.
    QTest::newRow("category without note") << Tx({.id = 1,
                                                  .toAccount = 1,
                                                  .amount = 100,
                                                  .type = "income",
                                                  .category = "工资",
                                                  .description = "",
                                                  .time = time})
                                           << "工资"
                                           << "招商银行"
                                           << "+ ¥ 100.00"
                                           << "add"
                                           << "23:59";
    // With neither description nor category, the title is the word for the type.
    QTest::newRow("type word") << Tx({.id = 1, .fromAccount = 1, .amount = 1, .type = "expense", .time = time})
                               << "支出"
                               << "招商银行"
                               << "- ¥ 1.00"
                               << "remove"
                               << "23:59";
    // A type the list does not know is drawn like an income, with a plus sign, the add icon and
    // the receiving account, but its title says that it is unknown.
    QTest::newRow("unknown type") << Tx({.id = 1, .toAccount = 1, .amount = 1, .type = "refund", .time = time})
                                  << "未知"
                                  << "招商银行"
                                  << "+ ¥ 1.00"
                                  << "add"
                                  << "23:59";
    QTest::newRow("transfer")
        << Tx({.id = 1, .fromAccount = 1, .toAccount = 2, .amount = 5, .type = "transfer", .time = time}) << "转账"
        << "招商银行 ➔ 微信"
        << "- ¥ 5.00"
        << "swap_horiz"
        << "23:59";
    // This category and the one in the next row add a budget mark after the account names. The
    // plain transfer above has no category and gets no mark.
    QTest::newRow("allowance transfer") << Tx({.id = 1,
                                               .fromAccount = 2,
                                               .toAccount = 1,
                                               .amount = 5,
                                               .type = "transfer",
                                               .category = "生活费划拨",
                                               .time = time})
                                        << "生活费划拨"
                                        << "微信 ➔ 招商银行 · 计入预算"
                                        << "- ¥ 5.00"
                                        << "swap_horiz"
                                        << "23:59";
    QTest::newRow("budget transfer") << Tx({.id = 1,
                                            .fromAccount = 1,
                                            .toAccount = 2,
                                            .amount = 5,
                                            .type = "transfer",
                                            .category = "计入预算",
                                            .time = time})
                                     << "计入预算"
                                     << "招商银行 ➔ 微信 · 计入预算"
                                     << "- ¥ 5.00"
                                     << "swap_horiz"
                                     << "23:59";
    // With only one side set there is no arrow, just the name of the receiving account.
    QTest::newRow("transfer missing a side uses to")
        << Tx({.id = 1, .toAccount = 2, .amount = 5, .type = "transfer", .time = time}) << "转账"
        << "微信"
        << "- ¥ 5.00"
        << "swap_horiz"
        << "23:59";
    // An expense looks only at the paying account. The receiving account is set here but ignored,
    // so the text stays empty.
    QTest::newRow("expense without account")
        << Tx({.id = 1, .toAccount = 2, .amount = 5, .type = "expense", .time = time}) << "支出"
        << ""
        << "- ¥ 5.00"
        << "remove"
        << "23:59";
    // A deleted account is named as unknown, never as another account.
    QTest::newRow("deleted account") << Tx({.id = 1, .fromAccount = 99, .amount = 5, .type = "expense", .time = time})
                                     << "支出"
                                     << "未知账户"
                                     << "- ¥ 5.00"
                                     << "remove"
                                     << "23:59";
    // A side whose id is set but matches no account still counts as present: the arrow stays,
    // unlike in the transfer with a side missing.
    QTest::newRow("transfer from a deleted account")
        << Tx({.id = 1, .fromAccount = 99, .toAccount = 2, .amount = 5, .type = "transfer", .time = time}) << "转账"
        << "未知账户 ➔ 微信"
        << "- ¥ 5.00"
        << "swap_horiz"
        << "23:59";
}

void TestTransactionListPageState::cardTexts()
{
    QFETCH(Tx, transaction);
    QFETCH(QString, title);
    QFETCH(QString, account);
    QFETCH(QString, amount);
    QFETCH(QString, icon);
    QFETCH(QString, time);
    CheckedListState state;
    state.setData({transaction}, accounts(), {});
    // Row 0 is the header of the only transaction's day, so the card is row 1.
    const QModelIndex card = state.rows()->index(1);
    QCOMPARE(card.data(TransactionListModel::TitleRole).toString(), title);
    QCOMPARE(card.data(TransactionListModel::AccountRole).toString(), account);
    QCOMPARE(card.data(TransactionListModel::AmountRole).toString(), amount);
    QCOMPARE(card.data(TransactionListModel::IconRole).toString(), icon);
    QCOMPARE(card.data(TransactionListModel::TimeRole).toString(), time);
    // The card takes the colour of the type its icon stands for.
    const TransactionTypes::Style *drawnAs =
        TransactionTypes::styleOf(card.data(TransactionListModel::TypeRole).toString());
    // Checked before the pointer is dereferenced below. The row with the unknown type has to pass
    // too, so the type reported by its card must lead to a style with the add icon.
    QVERIFY(drawnAs);
    QCOMPARE(drawnAs->icon, icon);
}

void TestTransactionListPageState::accountBadgeWithoutAccounts()
{
    CheckedListState state;
    state.setData(ledger(), {}, {});
    for (int row = 0; row < state.rows()->rowCount(); ++row) {
        if (const auto transaction = state.rows()->transactionAt(row)) {
            // The same choice of side as in the card texts: the paying account for an expense, the
            // receiving one otherwise. The badge is compared by its start because a transfer's
            // text goes on with an arrow and the second name.
            const bool namesAnAccount =
                transaction->type() == "expense" ? bool(transaction->fromAccount()) : bool(transaction->toAccount());
            const QString badge = state.rows()->index(row).data(TransactionListModel::AccountRole).toString();
            QVERIFY2(namesAnAccount ? badge.startsWith(QStringLiteral("未知账户")) : badge.isEmpty(),
                     qPrintable(badge));
        }
    }
}

void TestTransactionListPageState::cashbackAction()
{
    CheckedListState state;
    state.setData(ledger(), accounts(),
                  {CashbackModel({.expenseTransactionId = 2, .cashbackAmount = 1.25, .receiveAccount = 1}),
                   CashbackModel({.expenseTransactionId = 2, .cashbackAmount = 9, .receiveAccount = 1})});
    // A spy records only what is emitted after it is created, so both must exist before the first
    // action.
    QSignalSpy messages(&state, &TransactionListPageState::message);
    QSignalSpy navigations(&state, &TransactionListPageState::navigate);

    // Two cashbacks belong to expense 2. The badge shows the first, 1.25, to one decimal as 1.3;
    // it neither adds them up nor takes the later 9.
    const int withCashback = rowOf(state, 2);
    QCOMPARE(state.rows()->index(withCashback).data(TransactionListModel::CashbackRole).toString(),
             QStringLiteral("已返 ¥1.3"));
    state.chooseCard(withCashback);
    state.recordCashbackForChosen();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("该笔支出已记录过返利了~"));

    state.chooseCard(rowOf(state, 3));
    QVERIFY(!state.chosenIsExpense());
    const int without = rowOf(state, 1);
    QCOMPARE(state.rows()->index(without).data(TransactionListModel::CashbackRole).toString(), QString());
    state.chooseCard(without);
    QVERIFY(state.chosenIsExpense());
    state.recordCashbackForChosen();
    // The count covers the whole test, so it also proves that the attempt on expense 2, which
    // already had a cashback, did not navigate.
    QCOMPARE(navigations.size(), 1);
    QCOMPARE(navigations.first().at(0).toString(), QStringLiteral("/add_cashback?expenseId=1"));

    // The edit action hands the record over as it is; a header is no card to choose.
    state.chooseCard(0);
    // Row 0 is a header, so the earlier choice, transaction 1, must still stand. The exact type is
    // checked first because the cast of the raw data below is valid only for a variant that holds
    // a TransactionModel.
    const QVariant extra = state.chosenTransaction();
    QCOMPARE(extra.metaType(), QMetaType::fromType<TransactionModel>());
    QCOMPARE(static_cast<const TransactionModel *>(extra.constData())->id(), std::optional<qint64>(1));
}

// New data that moves the rows while the action sheet or the confirmation is open (another
// device adds a transaction) does not change which transaction the action applies to.
void TestTransactionListPageState::actionsApplyToTheChosenCard()
{
    // Captured by reference in the action below and declared before the state, so that it outlives
    // the state holding that action.
    QList<qint64> deleted;
    LedgerActions actions{
        .saveTransaction = {},
        .deleteTransaction = [&](TransactionModel transaction) -> QCoro::Task<> {
            // The co_return is what makes this lambda a coroutine; with no co_ keyword in the body
            // it would have to return a task itself.
            deleted.append(*transaction.id());
            co_return;
        },
        .refreshAllCaches = {},
        .restartCollections = [] {},
    };
    CheckedListState state({.ledger = actions});
    state.setData(ledger(), accounts(), {});
    state.chooseCard(rowOf(state, 1));

    QList<TransactionModel> moved = ledger();
    // Id 9 takes row 1 and pushes transaction 1 down to row 2. A choice remembered as a row number
    // would now point at id 9, an income, and delete the wrong record.
    moved.prepend(Tx({.id = 9, .toAccount = 2, .amount = 5, .type = "income", .time = at("2026-05-03T08:00:00")}));
    state.setData(moved, accounts(), {});
    QCOMPARE(rowOf(state, 9), 1); // where the chosen card was
    QVERIFY(state.chosenIsExpense());
    QCOMPARE(static_cast<const TransactionModel *>(state.chosenTransaction().constData())->id(),
             std::optional<qint64>(1));
    state.deleteChosen();
    // deleteChosen hands back nothing to wait for here, so the event loop is run until the id
    // arrives or the time limit passes.
    QTRY_COMPARE(deleted, QList<qint64>{1});
}

void TestTransactionListPageState::deleteOutcomes()
{
    QList<qint64> deleted;
    int restarts = 0;
    std::optional<AppError> failure;
    LedgerActions actions{
        .saveTransaction = {},
        .deleteTransaction = [&](TransactionModel transaction) -> QCoro::Task<> {
            // The pause gives the test a point at which the deletion is still under way. The
            // locals captured by reference are used after it, so each task has to be waited for
            // before the test returns.
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            if (failure)
                throw *failure;
            deleted.append(*transaction.id());
        },
        .refreshAllCaches = {},
        .restartCollections = [&] { ++restarts; },
    };
    // The services are named as a type here because make_unique cannot deduce an argument from a
    // bare braced list.
    auto state = std::make_unique<CheckedListState>(TransactionListPageState::Services{.ledger = actions});
    state->setData(ledger(), accounts(), {});
    QSignalSpy messages(state.get(), &TransactionListPageState::message);

    QCoro::waitFor(state->deleteTransaction(*state->rows()->transactionAt(rowOf(*state, 3))));
    QCOMPARE(deleted, QList<qint64>{3});
    QCOMPARE(restarts, 1);
    // Taking the message out leaves the spy empty, so the next takeFirst reads the message of the
    // next deletion.
    QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("已删除该笔流水"));

    failure = AppError::backend(QStringLiteral("网络不可用"));
    QCoro::waitFor(state->deleteTransaction(*state->rows()->transactionAt(rowOf(*state, 4))));
    // Still 1: a failed deletion restarts nothing, and its message carries the text of the error.
    // No new data has been set since the start, so the list still holds ids 4 and 5 for the
    // lookups.
    QCOMPARE(restarts, 1);
    QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("删除失败: 网络不可用"));

    // Left while deleting: the deletion and the restarts stand, nothing is shown.
    failure.reset();
    // A QCoro task starts when it is called and runs to its first suspension, here the 10 ms
    // pause. The reset on the next line therefore destroys the state while the deletion is
    // pending.
    QCoro::Task<> running = state->deleteTransaction(*state->rows()->transactionAt(rowOf(*state, 5)));
    state.reset();
    QCoro::waitFor(std::move(running));
    QCOMPARE(deleted, (QList<qint64>{3, 5}));
    QCOMPARE(restarts, 2);
}

void TestTransactionListPageState::statusViews()
{
    CheckedListState state;
    // A new state counts as loading until its first result, be it data or an error.
    QVERIFY(state.loading());
    state.setError(QStringLiteral("连接超时"));
    QVERIFY(!state.loading());
    QCOMPARE(state.errorText(), QStringLiteral("出错啦: 连接超时"));
    state.setData({}, {}, {});
    // Data that arrives after an error clears it, even when the data is empty.
    QCOMPARE(state.errorText(), QString());
    QVERIFY(state.isEmpty());
}

void TestTransactionListPageState::dataChangeKeepsUnchangedRows_data()
{
    QTest::addColumn<QList<TransactionModel>>("transactions");
    QTest::addColumn<QList<AccountModel>>("accountList");
    QTest::addColumn<QString>("filterAfter");
    QTest::addColumn<QString>("change");

    QList<TransactionModel> added = ledger();
    // The new record belongs to the 3rd, whose header already exists at row 0, so one card is
    // inserted at row 1 and the header only changes its total, from 30 to 31.
    added.prepend(Tx({.id = 8, .fromAccount = 1, .amount = 1, .type = "expense", .time = at("2026-05-03T08:00:00")}));
    QList<TransactionModel> withoutLastDay = ledger();
    // Removes id 4, the only record of the 1st. Its header goes with it, which makes two removed
    // rows.
    withoutLastDay.removeAt(3);
    QList<TransactionModel> edited = ledger();
    edited[2] = Tx({.id = 3,
                    .toAccount = 2,
                    .amount = 150,
                    .type = "income",
                    .category = "工资",
                    .time = at("2026-05-02T09:00:00")});
    QList<AccountModel> renamed = accounts();
    renamed[1] = AccountModel({.id = 2, .name = "微信零钱", .type = "ewallet"});

    QTest::newRow("a new transaction") << added << accounts() << "all"
                                       << "inserted 1 at 1";
    QTest::newRow("a day's only transaction deleted") << withoutLastDay << accounts() << "all"
                                                      << "removed 2";
    QList<TransactionModel> middleDeleted = ledger();
    // Removes id 3. The 2nd keeps other cards and so its header, which leaves one removed row.
    middleDeleted.removeAt(2);
    QList<TransactionModel> movedToAnotherDay = ledger();
    // Id 5 moves from the 2nd to the 1st. There are ten rows before and after, so the model is
    // expected to update contents in place, without inserting or removing.
    movedToAnotherDay[4] = Tx(
        {.id = 5, .fromAccount = 2, .amount = 8, .type = "expense", .category = "", .time = at("2026-05-01T09:00:00")});

    QTest::newRow("a card in the middle deleted") << middleDeleted << accounts() << "all"
                                                  << "removed 1";
    QTest::newRow("a card moved to another day") << movedToAnotherDay << accounts() << "all"
                                                 << "rows kept";
    QTest::newRow("an amount edited") << edited << accounts() << "all"
                                      << "rows kept";
    QTest::newRow("an account renamed") << ledger() << renamed << "all"
                                        << "rows kept";
    QTest::newRow("another filter") << ledger() << accounts() << "expense"
                                    << "reset";
}

// One refresh at a time; the collections are restarted once it has finished.
void TestTransactionListPageState::pullToRefresh()
{
    int refreshes = 0;
    int restarts = 0;
    LedgerActions actions{
        .saveTransaction = {},
        .deleteTransaction = {},
        .refreshAllCaches = [&]() -> QCoro::Task<> {
            ++refreshes;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        },
        .restartCollections = [&] { ++restarts; },
    };
    CheckedListState state({.ledger = actions});
    state.setData(ledger(), accounts(), {});
    state.refresh();
    // Already true when refresh() returns, because the action has run as far as its pause.
    QVERIFY(state.refreshing());
    state.refresh(); // a second pull while the first runs
    // The restart waits for the refresh to end, so nothing has been restarted while the pause
    // lasts.
    QCOMPARE(restarts, 0);
    QTRY_VERIFY(!state.refreshing());
    QCOMPARE(refreshes, 1);
    QCOMPARE(restarts, 1);
}

// New data keeps the rows that stay (a list view keeps its place and its delegates); the
// rows afterwards are those of a list built from scratch.
void TestTransactionListPageState::dataChangeKeepsUnchangedRows()
{
    QFETCH(QList<TransactionModel>, transactions);
    QFETCH(QList<AccountModel>, accountList);
    QFETCH(QString, filterAfter);
    QFETCH(QString, change);

    CheckedListState state;
    state.setData(ledger(), accounts(), {});
    // Created after the first setData, so the initial filling of the list is not counted.
    QSignalSpy reset(state.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(state.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(state.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(state.rows(), &QAbstractItemModel::dataChanged);
    state.setData(transactions, accountList, {});
    // Most rows of the table pass "all", the type already in force. That call must then cause no
    // reset and no further change signal, or the counts below would be off.
    state.setTypeFilter(filterAfter);

    QString seen = QStringLiteral("rows kept");
    if (!reset.isEmpty())
        seen = QStringLiteral("reset");
    else if (!inserted.isEmpty())
        seen = QStringLiteral("inserted %1 at %2")
                   .arg(inserted.at(0).at(2).toInt() - inserted.at(0).at(1).toInt() + 1)
                   .arg(inserted.at(0).at(1).toInt());
    else if (!removed.isEmpty())
        seen = QStringLiteral("removed %1").arg(removed.at(0).at(2).toInt() - removed.at(0).at(1).toInt() + 1);
    QCOMPARE(seen, change);
    // The text above describes only the first signal it finds. This count makes sure that there
    // was exactly one structural change, or none when the rows are kept.
    QCOMPARE(inserted.size() + removed.size() + reset.size(), change == QStringLiteral("rows kept") ? 0 : 1);
    // Short of a reset, all changed contents must be reported in a single dataChanged signal.
    if (change != QStringLiteral("reset"))
        QCOMPARE(changed.size(), 1);

    // The reference: a state that never held the old data. Comparing the row texts first ensures
    // equal row counts before the loop goes on to the names, amounts and totals that the row texts
    // leave out or that an edit alters.
    CheckedListState fresh;
    fresh.setData(transactions, accountList, {});
    fresh.setTypeFilter(filterAfter);
    QCOMPARE(rowTexts(state), rowTexts(fresh));
    for (int row = 0; row < fresh.rows()->rowCount(); ++row) {
        for (int role :
             {TransactionListModel::AccountRole, TransactionListModel::AmountRole, TransactionListModel::TotalsRole})
            QCOMPARE(state.rows()->data(state.rows()->index(row), role),
                     fresh.rows()->data(fresh.rows()->index(row), role));
    }
}

// Sets up a QCoreApplication without a GUI, which provides the event loop that the sleeping
// coroutines and the QTRY checks need.
QTEST_GUILESS_MAIN(TestTransactionListPageState)
#include "tst_transaction_list_page_state.moc"
