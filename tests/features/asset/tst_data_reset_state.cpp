/*
 * Runs the data reset dialog's state against services that the test finishes or fails by hand, so
 * a reset can be inspected while it runs and after it ends. A full reset goes through beginReset,
 * the confirmation text and confirmReset, and then waits for the service. Success restarts the
 * program's states and sends a message; failure either offers a local clear or sends the error
 * text. The fixture supplies counters and a restart log, and signal spies record what the dialog
 * announces. The dialog continues asynchronously once a service ends, so those checks wait with
 * the QTRY macros.
 */
#include "features/asset/view/data_reset_state.h"

#include "core/state/observable_state.h"
#include "pending_call.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A state that records the order in which it was restarted.
class RecordingState : public ObservableState
{
public:
    RecordingState(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {}
    void restart() override { m_log->append(m_name); }

private:
    QString m_name;
    // Not owned. The fixture declares the log before the states, so the log outlives them.
    QStringList *m_log;
};

// The fixture both creates and restarts its states in this order, so a log equal to this list
// means that restartStates ran exactly once.
const QStringList restartOrder{"accounts", "transactions", "budgets", "cashbacks", "investments", "overview"};

// The service lambdas capture this, so a fixture must stay where it was built. The pending calls,
// the log and the states are declared before the dialog and therefore outlive it.
struct Fixture
{
    PendingCall reset;
    PendingCall clear;
    int signOuts = 0;
    QStringList restarted;
    std::vector<std::unique_ptr<RecordingState>> states;
    std::unique_ptr<DataResetState> dialog;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> ended;
    std::unique_ptr<QSignalSpy> fallbacks;

    Fixture()
    {
        for (const QString &name : restartOrder)
            states.push_back(std::make_unique<RecordingState>(name, &restarted));
        dialog = std::make_unique<DataResetState>(DataResetState::Services{
            .resetAllUserData = [this] { return reset.wait(); },
            .clearLocalCache = [this] { return clear.wait(); },
            .signOut = [this] { return countSignOut(); },
            .restartStates =
                [this] {
                    for (const auto &state : states)
                        state->restart();
                },
        });
        // The spies connect to the dialog's signals, so they can only be made once the dialog
        // exists.
        messages = std::make_unique<QSignalSpy>(dialog.get(), &DataResetState::message);
        ended = std::make_unique<QSignalSpy>(dialog.get(), &DataResetState::resetEnded);
        fallbacks = std::make_unique<QSignalSpy>(dialog.get(), &DataResetState::fallbackOffered);
    }

    // Contains no suspension point, and a QCoro task starts running when it is called, so the
    // count is already raised when the call returns. The sign-out test relies on this and checks
    // without waiting.
    QCoro::Task<> countSignOut()
    {
        ++signOuts;
        co_return;
    }

    // Leaves the reset running: the service has been called and stays pending until the test calls
    // finish or fail on it. beginReset has to come first because it empties the confirmation text.
    void startReset()
    {
        dialog->beginReset();
        dialog->setConfirmationText(QStringLiteral("确认清空"));
        dialog->confirmReset();
    }
};

} // namespace

class TestDataResetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confirmEnablesOnlyForTheExactWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("exact") << "确认清空" << true;
        // Blanks are trimmed at the ends only; the last row, with a blank inside the words, stays
        // refused.
        QTest::newRow("blanks around") << "  确认清空 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("first two characters") << "确认" << false;
        QTest::newRow("full stop after") << "确认清空。" << false;
        QTest::newRow("blank inside") << "确认 清空" << false;
    }
    void confirmEnablesOnlyForTheExactWords()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        Fixture f;
        f.dialog->beginReset();
        f.dialog->setConfirmationText(typed);
        QCOMPARE(f.dialog->canConfirm(), enabled);
        // Called even when confirming is disabled, because confirmReset must itself refuse and not
        // rely on the button: the service is then called 0 times, otherwise once.
        f.dialog->confirmReset();
        QCOMPARE(f.reset.calls, enabled ? 1 : 0);
    }

    // While the reset runs the dialog is busy and cannot start it again; reopening starts empty.
    void busyWhileRunningAndFreshOnReopen()
    {
        Fixture f;
        f.startReset();
        QVERIFY(f.dialog->busy());
        // The typed words are still the right ones here, so it is the running reset that disables
        // confirming.
        QVERIFY(!f.dialog->canConfirm());
        f.dialog->confirmReset();
        QCOMPARE(f.reset.calls, 1);

        f.reset.finish();
        QTRY_VERIFY(!f.dialog->busy());
        f.dialog->beginReset();
        QCOMPARE(f.dialog->confirmationText(), QString());
        QVERIFY(!f.dialog->canConfirm());
    }

    void successRestartsEveryStateInOrder()
    {
        Fixture f;
        f.startReset();
        // The states may only be restarted after the reset has finished; earlier they could load
        // data that is about to be wiped.
        QVERIFY(f.restarted.isEmpty());
        f.reset.finish();
        // Waits for the end signal. The restarts and the message are then compared without further
        // waiting, so they must be complete by that time.
        QTRY_COMPARE(f.ended->size(), 1);
        QCOMPARE(f.restarted, restartOrder);
        QCOMPARE(f.fallbacks->size(), 0);
        QCOMPARE(f.messages->size(), 1);
        const QList<QVariant> message = f.messages->first();
        QCOMPARE(message.at(0).toString(), QStringLiteral("所有财务数据已清空，账户已恢复初始状态"));
        QCOMPARE(message.at(1).value<AppContext::Tone>(), AppContext::Tone::Success);
        QCOMPARE(message.at(2).toInt(), 4000);
    }

    // A failure that could not reach the backend offers the local-only clear; any other failure
    // shows its text in red. Either way the dialog closes, is no longer busy, restarts nothing.
    void failureChoosesFallbackOrMessage_data()
    {
        QTest::addColumn<AppError::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fallback");
        using K = AppError::Kind;
        QTest::newRow("host unreachable") << K::Connection << "Connection refused" << true;
        QTest::newRow("step timed out") << K::Timeout << "请求超时" << true;
        // The kind alone does not decide. Backend also appears below without a fallback, and here
        // it is the text about the reset connection that makes the failure count as unreachable.
        QTest::newRow("reset by peer in a backend error")
            << K::Backend << "recv failed: Connection reset by peer" << true;
        QTest::newRow("no session") << K::InvalidArgument << "用户未登录，无法重置财务数据" << false;
        QTest::newRow("backend refusal") << K::Backend << "permission denied for table budgets" << false;
        QTest::newRow("unreadable reply") << K::Format << "回复不是 JSON" << false;
    }
    void failureChoosesFallbackOrMessage()
    {
        QFETCH(AppError::Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, fallback);
        Fixture f;
        f.startReset();
        f.reset.fail(AppError(kind, text));
        // The end signal is sent for failures as well as for success, which makes it the common
        // point to wait for in both branches.
        QTRY_COMPARE(f.ended->size(), 1);
        QVERIFY(!f.dialog->busy());
        QVERIFY(f.restarted.isEmpty());
        QCOMPARE(f.fallbacks->size(), fallback ? 1 : 0);
        if (fallback) {
            QCOMPARE(f.messages->size(), 0);
        } else {
            QCOMPARE(f.messages->size(), 1);
            QCOMPARE(f.messages->first().at(0).toString(), QStringLiteral("清空失败: ") + text);
            QCOMPARE(f.messages->first().at(1).value<AppContext::Tone>(), AppContext::Tone::Error);
        }
    }

    void localClearRestartsAndWarns()
    {
        Fixture f;
        // Needs neither beginReset nor the confirmation words, and must leave the backend's reset
        // uncalled.
        f.dialog->clearLocalOnly();
        QCOMPARE(f.reset.calls, 0);
        f.clear.finish();
        QTRY_COMPARE(f.messages->size(), 1);
        QCOMPARE(f.restarted, restartOrder);
        QCOMPARE(f.messages->first().at(0).toString(), QStringLiteral("已清空本地离线数据与缓存，界面已重置"));
        QCOMPARE(f.messages->first().at(1).value<AppContext::Tone>(), AppContext::Tone::Warning);
    }

    void failedLocalClearEndsSilently()
    {
        Fixture f;
        f.dialog->clearLocalOnly();
        f.clear.fail(AppError::backend(QStringLiteral("磁盘已满")));
        // This failure sends no signal to wait for, so the event loop simply runs for 20 ms to let
        // the dialog's work resume before the test checks that nothing happened.
        QTest::qWait(20);
        QCOMPARE(f.messages->size(), 0);
        QVERIFY(f.restarted.isEmpty());
    }

    // The states are the program's: they are restarted even when the screen closed meanwhile.
    void closedScreenStillRestartsButShowsNothing()
    {
        Fixture f;
        f.startReset();
        // Destroys the dialog's state while its reset is pending. What runs after finish must not
        // depend on that object; the restart callback reaches the fixture, which is still alive.
        f.dialog.reset();
        f.reset.finish();
        QTRY_COMPARE(f.restarted, restartOrder);
    }

    void signOutCallsOnce()
    {
        Fixture f;
        f.dialog->signOut();
        QCOMPARE(f.signOuts, 1);
    }
};

QTEST_GUILESS_MAIN(TestDataResetState)
#include "tst_data_reset_state.moc"
