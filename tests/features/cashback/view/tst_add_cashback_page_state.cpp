/*
 * Tests the page state behind the form that books a cashback for an expense. A test builds a
 * Fixture, drives the form through its setters and saveCashback, and reads the result from the
 * form's properties, from two signal spies and from the list of models handed to the booking
 * service. That service notes its argument and then suspends, so a test can look at the form in
 * mid-save before it finishes or fails the call. The accounts come from a fake collection, so no
 * backend is involved.
 */
#include "features/cashback/view/add_cashback_page_state.h"

#include "fake_collection.h"
#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

AccountModel account(qint64 id, const QString &name)
{
    return AccountModel({.id = id, .name = name, .type = QStringLiteral("default")});
}

// The form for expense 41 over a fake account collection with two accounts and a
// recordCashback the test finishes by hand.
struct Fixture
{
    // The collection and the pending call are declared ahead of the form, so they outlive it:
    // members are destroyed in reverse order.
    FakeCollection<AccountModel> accounts;
    PendingCall booking;
    QList<CashbackModel> booked;
    std::unique_ptr<AddCashbackPageState> form;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> closes;

    // Passing false leaves the collection without a delivery, which the form shows as loading.
    explicit Fixture(bool withAccounts = true)
    {
        if (withAccounts)
            accounts.deliver({account(7, QStringLiteral("支付宝")), account(3, QStringLiteral("招商银行"))});
        // The service captures this, so a Fixture has to stay where it was constructed.
        form = std::make_unique<AddCashbackPageState>(AddCashbackPageState::Services{
            .accounts = accounts.source(),
            .recordCashback = [this](CashbackModel cashback) { return record(std::move(cashback)); },
        });
        form->setExpenseId(41);
        // The spies attach after the expense id is set, so they hold only signals from the test's
        // own steps.
        messages = std::make_unique<QSignalSpy>(form.get(), &AddCashbackPageState::message);
        closes = std::make_unique<QSignalSpy>(form.get(), &AddCashbackPageState::closeRequested);
    }

    QCoro::Task<> record(CashbackModel cashback)
    {
        // QCoro tasks start eagerly, so the model is listed as soon as the service is called; the
        // wait then keeps the save open.
        booked.append(cashback);
        co_await booking.wait();
    }

    QStringList shownMessages() const
    {
        QStringList texts;
        for (const QList<QVariant> &signal : *messages)
            texts.append(signal.at(0).toString());
        return texts;
    }
};

} // namespace

class TestAddCashbackPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleNamesTheExpense()
    {
        Fixture f;
        QCOMPARE(f.form->title(), QStringLiteral("录入返现 (单号 #41)"));
        QCOMPARE(f.form->accountIndex(), -1); // no default account
        QCOMPARE(f.form->accountNames(), (QStringList{QStringLiteral("支付宝"), QStringLiteral("招商银行")}));
    }

    void bodyFollowsTheAccounts_data()
    {
        // "-" matches none of the branches in the test, so nothing is delivered and the form keeps
        // loading.
        QTest::addColumn<QString>("accountsState");
        QTest::addColumn<ContentView::State>("body");
        QTest::addColumn<QString>("bodyText");
        using B = ContentView::State;
        QTest::newRow("loading") << "-" << B::Loading << "";
        QTest::newRow("failed") << "error" << B::Error << "出错了: 账户表不可用";
        QTest::newRow("no account") << "none" << B::Empty << "请先添加账户";
        QTest::newRow("accounts") << "data" << B::Content << "";
    }
    void bodyFollowsTheAccounts()
    {
        QFETCH(QString, accountsState);
        QFETCH(ContentView::State, body);
        QFETCH(QString, bodyText);
        Fixture f(false);
        if (accountsState == QLatin1String("error"))
            f.accounts.fail(QStringLiteral("账户表不可用"));
        else if (accountsState == QLatin1String("none"))
            f.accounts.deliver({});
        else if (accountsState == QLatin1String("data"))
            f.accounts.deliver({account(7, QStringLiteral("支付宝"))});
        QCOMPARE(f.form->body(), body);
        QCOMPARE(f.form->bodyText(), bodyText);
    }

    // The amount check comes first; a valid amount without an account only asks for one.
    void checksOnSave_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("accountIndex");
        QTest::addColumn<QString>("amountError");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << 0 << "请输入金额"
                               << "";
        QTest::newRow("zero") << "0" << 0 << "请输入有效的正数金额"
                              << "";
        QTest::newRow("negative") << "-1" << 0 << "请输入有效的正数金额"
                                  << "";
        QTest::newRow("letters") << "abc" << 0 << "请输入有效的正数金额"
                                 << "";
        // With both inputs wrong only the amount is reported; no message asks for an account.
        QTest::newRow("empty and no account") << "" << -1 << "请输入金额"
                                              << "";
        // 12.5 passes the amount check, so the field error stays empty and the missing account is
        // reported through the message signal.
        QTest::newRow("no account") << "12.5" << -1 << ""
                                    << "请选择收款账户";
    }
    void checksOnSave()
    {
        QFETCH(QString, amount);
        QFETCH(int, accountIndex);
        QFETCH(QString, amountError);
        QFETCH(QString, message);
        Fixture f;
        f.form->setAmount(amount);
        f.form->setAccountIndex(accountIndex);
        QCOMPARE(f.form->amountError(), QString()); // nothing is checked while typing
        f.form->saveCashback();
        QCOMPARE(f.form->amountError(), amountError);
        QCOMPARE(f.shownMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        // A rejected save must not reach the service, nor leave the form stuck in its saving
        // state.
        QVERIFY(f.booked.isEmpty());
        QVERIFY(!f.form->isSaving());
    }

    void saveBooksTheCashbackNowAndCloses()
    {
        Fixture f;
        // Index 1 is the second account delivered, the one with id 3; the position and the id
        // differ on purpose of this check, see receiveAccount below.
        f.form->setAccountIndex(1);
        // The spaces around the number must not make it invalid: " 12.5 " is booked as 12.5.
        f.form->setAmount(QStringLiteral(" 12.5 "));
        const QDateTime before = QDateTime::currentDateTime();
        f.form->saveCashback();
        QVERIFY(f.form->isSaving());
        f.form->saveCashback(); // a second press while it runs books nothing more
        QCOMPARE(f.booked.size(), 1);
        const CashbackModel &cashback = f.booked.first();
        // A cashback that is not stored yet carries no id.
        QVERIFY(!cashback.id());
        QCOMPARE(cashback.expenseTransactionId(), 41);
        QCOMPARE(cashback.receiveAccount(), 3);
        QCOMPARE(cashback.cashbackAmount(), 12.5);
        // The form takes the time itself, so the test can only ask that it lies within five
        // seconds of the moment before the save.
        QVERIFY(qAbs(before.msecsTo(cashback.time().dateTime())) < 5000);

        f.booking.finish();
        // The coroutine may resume through the event loop, so the close request is polled for
        // instead of checked at once.
        QTRY_COMPARE(f.closes->size(), 1);
        QVERIFY(f.messages->isEmpty());
    }

    void failedBookingKeepsTheFormAndSaysWhy()
    {
        Fixture f;
        f.form->setAccountIndex(0);
        f.form->setAmount(QStringLiteral("3"));
        f.form->saveCashback();
        f.booking.fail(AppError::invalidArgument(QStringLiteral("Not an expense")));
        QTRY_COMPARE(f.shownMessages(), QStringList{QStringLiteral("错误: Not an expense")});
        QVERIFY(!f.form->isSaving());
        QCOMPARE(f.closes->size(), 0);
        // The input survives the failure, so the user can retry without typing it again.
        QCOMPARE(f.form->amount(), QStringLiteral("3"));
        QCOMPARE(f.form->accountIndex(), 0);

        f.form->saveCashback(); // and it can be saved again
        // The second entry shows that the failed attempt released the guard which swallows a
        // repeated press during a save.
        QCOMPARE(f.booked.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAddCashbackPageState)
#include "tst_add_cashback_page_state.moc"
