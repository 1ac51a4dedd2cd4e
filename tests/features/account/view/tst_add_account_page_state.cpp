/*
 * Drives the state object behind the add and edit account form without a GUI or backend. Fixture
 * passes its own coroutines as the services; they record what they were given and then wait until
 * the test finishes or fails the call, so the busy state in between can be examined. The outcome
 * comes back through two signals, message and closeRequested, which spies collect. Because a
 * resumed call may deliver its result later, tests wait for it with QTRY_COMPARE.
 */
#include "features/account/view/add_account_page_state.h"

#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The member order matters. The services capture this and use the calls and lists above the
// editor, so those are built before it and destroyed after it. The spies connect to the editor and
// must follow it.
struct Fixture
{
    // Shared by create and update; deletion has its own call, so the two can be settled
    // separately.
    PendingCall write;
    PendingCall removal;
    QList<AccountModel> created;
    QList<AccountModel> updated;
    QList<qint64> deleted;
    AddAccountPageState editor{AddAccountPageState::Services{
        .createAccount = [this](AccountModel account) { return create(std::move(account)); },
        .updateAccount = [this](AccountModel account) { return update(std::move(account)); },
        .deleteAccount = [this](qint64 id) { return remove(id); },
    }};
    QSignalSpy messages{&editor, &AddAccountPageState::message};
    QSignalSpy closes{&editor, &AddAccountPageState::closeRequested};

    QCoro::Task<qint64> create(AccountModel account)
    {
        // Recorded before the wait. A QCoro task starts running when it is called, so the test
        // sees the account while the call is still pending.
        created.append(account);
        co_await write.wait();
        co_return 7;
    }
    QCoro::Task<bool> update(AccountModel account)
    {
        updated.append(account);
        co_await write.wait();
        co_return true;
    }
    QCoro::Task<qint64> remove(qint64 id)
    {
        deleted.append(id);
        co_await removal.wait();
        co_return id;
    }

    // Returns an empty string while nothing has arrived, so that QTRY_COMPARE can poll it; last()
    // on an empty spy would assert.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
};

// Type and currency differ from the form's defaults, "default" and "CNY", so an edit that loses
// them is noticed.
AccountModel dollarAccount()
{
    return AccountModel({.id = 42, .name = "Chase", .type = "bank", .balance = 100, .currency = "USD"});
}

} // namespace

class TestAddAccountPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldChecksOnSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("balanceError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "请输入账户名称"
                                    << "请输入当前余额";
        QTest::newRow("letters") << "工资卡"
                                 << "abc"
                                 << ""
                                 << "请输入有效的数字";
        QTest::newRow("two points") << "工资卡"
                                    << "1.2.3"
                                    << ""
                                    << "请输入有效的数字";
        QTest::newRow("not finite") << "工资卡"
                                    << "inf"
                                    << ""
                                    << "请输入有效的数字";
        QTest::newRow("negative is a number") << "信用卡"
                                              << "-300.5"
                                              << ""
                                              << "";
        // The blanks around the number are ignored, not reported.
        QTest::newRow("blanks around a number") << "工资卡"
                                                << " 20 "
                                                << ""
                                                << "";
        // Blanks pass the check; building the record refuses them (see blankNameFailsWhenBuilt).
        QTest::newRow("name of blanks") << "   "
                                        << "1"
                                        << ""
                                        << "";
    }
    void fieldChecksOnSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, balance);
        QFETCH(QString, nameError);
        QFETCH(QString, balanceError);
        Fixture f;
        f.editor.setName(name);
        f.editor.setBalance(balance);
        QCOMPARE(f.editor.nameError(), QString()); // nothing is checked while typing
        f.editor.saveAccount();
        QCOMPARE(f.editor.nameError(), nameError);
        QCOMPARE(f.editor.balanceError(), balanceError);
        // When a field is wrong, saving must stop before it calls the service or marks the form as
        // busy.
        if (!nameError.isEmpty() || !balanceError.isEmpty()) {
            QVERIFY(f.created.isEmpty());
            QVERIFY(!f.editor.busy());
        }
    }

    void newAccountGetsDefaultsAndCloses()
    {
        Fixture f;
        QCOMPARE(f.editor.title(), QStringLiteral("添加账户"));
        f.editor.setName(QStringLiteral("  工资卡 "));
        f.editor.setBalance(QStringLiteral("2000"));
        f.editor.saveAccount();
        // The service is now suspended in write.wait(), so the form must already be blocked at
        // this point.
        QVERIFY(f.editor.busy());
        f.editor.saveAccount(); // a second press while busy sends nothing
        QCOMPARE(f.created.size(), 1);
        const AccountModel &account = f.created.first();
        // No id marks the account as new, which is why it goes to createAccount and not to
        // updateAccount.
        QVERIFY(!account.id());
        // The form trims the name: the blanks typed at both ends are gone.
        QCOMPARE(account.name(), QStringLiteral("工资卡"));
        QCOMPARE(account.type(), QStringLiteral("default"));
        QCOMPARE(account.currency(), QStringLiteral("CNY"));
        QCOMPARE(account.balance(), 2000.0);

        // Releases the suspended create. Success closes the page without showing a message.
        f.write.finish();
        QTRY_COMPARE(f.closes.size(), 1);
        QVERIFY(f.messages.isEmpty());
    }

    void editedAccountKeepsTypeAndCurrency()
    {
        Fixture f;
        // Handing over an account with an id switches the form to editing: the title changes and
        // the fields are filled from the account.
        f.editor.setAccount(QVariant::fromValue(dollarAccount()));
        QCOMPARE(f.editor.title(), QStringLiteral("编辑账户"));
        QCOMPARE(f.editor.name(), QStringLiteral("Chase"));
        // A whole balance is shown with one decimal, so 100 appears as "100.0".
        QCOMPARE(f.editor.balance(), QStringLiteral("100.0"));
        f.editor.setBalance(QStringLiteral("88.8"));
        f.editor.saveAccount();
        QCOMPARE(f.updated.size(), 1);
        // The id must travel with the edited account, since the repository refuses to update an
        // account without one.
        QCOMPARE(f.updated.first().id(), std::optional<qint64>(42));
        QCOMPARE(f.updated.first().type(), QStringLiteral("bank"));
        QCOMPARE(f.updated.first().currency(), QStringLiteral("USD"));
        QCOMPARE(f.updated.first().balance(), 88.8);
        QVERIFY(f.created.isEmpty());
    }

    void blankNameFailsWhenBuilt()
    {
        Fixture f;
        f.editor.setName(QStringLiteral("   "));
        f.editor.setBalance(QStringLiteral("1"));
        f.editor.saveAccount();
        // The name check passes because the field is not empty. The account model then refuses the
        // name, and that error has to reach the user as a message.
        QTRY_COMPARE(f.messages.size(), 1);
        QVERIFY(f.lastMessage().startsWith(QStringLiteral("错误: ")));
        // Proves that the failure came before the service was called.
        QVERIFY(f.created.isEmpty());
        QVERIFY(!f.editor.busy()); // the form can be used again
        QCOMPARE(f.closes.size(), 0);
    }

    void backendFailureKeepsTheForm()
    {
        Fixture f;
        f.editor.setName(QStringLiteral("工资卡"));
        f.editor.setBalance(QStringLiteral("5"));
        f.editor.saveAccount();
        // Makes the suspended create throw. The form shows the error's own text behind its prefix
        // and keeps what was typed, so the user can try again.
        f.write.fail(AppError::backend(QStringLiteral("duplicate key")));
        QTRY_COMPARE(f.lastMessage(), QStringLiteral("错误: duplicate key"));
        QVERIFY(!f.editor.busy());
        QCOMPARE(f.editor.name(), QStringLiteral("工资卡"));
        QCOMPARE(f.closes.size(), 0);
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        QTest::newRow("deleted") << false << "已删除账户: Chase" << true;
        QTest::newRow("refused") << true << "删除失败: 网络不可用" << false;
    }
    void deleteOutcomes()
    {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        Fixture f;
        f.editor.setAccount(QVariant::fromValue(dollarAccount()));
        // Only the beginning of the question is fixed here; the wording of the note after it is
        // left open.
        QVERIFY(f.editor.deleteQuestion().startsWith(QStringLiteral("确定要删除账户“Chase”吗？\n\n注意：")));
        f.editor.deleteAccount();
        QVERIFY(f.editor.busy());
        // A second press while the first deletion is pending must be ignored, so the list below
        // holds 42 once.
        f.editor.deleteAccount();
        QCOMPARE(f.deleted, QList<qint64>{42});
        if (fails)
            f.removal.fail(AppError::connection(QStringLiteral("网络不可用")));
        else
            f.removal.finish();
        QTRY_COMPARE(f.lastMessage(), message);
        QCOMPARE(f.closes.size(), closes ? 1 : 0);
        // After a successful deletion the form stays busy, because the page is about to close and
        // must not accept another action. After a refused one it is free again, so the expected
        // value equals the closes column.
        QCOMPARE(f.editor.busy(), closes);
    }
};

QTEST_GUILESS_MAIN(TestAddAccountPageState)
#include "tst_add_account_page_state.moc"
