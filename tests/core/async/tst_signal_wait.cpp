// Waiting for a signal within a time limit: the answer, and that a signal arriving after the
// wait has ended reaches nothing of it (the sanitizer build is where a dangling wait shows).
#include "core/async/signal_wait.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class Sender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done(int value);
};

// Waits once and records how it ended; `resumed` counts how often the coroutine went on.
struct Waiter
{
    int resumed = 0;
    std::optional<bool> arrived;

    QCoro::Task<> wait(Sender *sender, std::chrono::milliseconds limit, bool emitFirst)
    {
        SignalWait done(sender, &Sender::done, limit);
        if (emitFirst)
            Q_EMIT sender->done(1);
        const bool came = co_await done;
        ++resumed;
        arrived = came;
    }
};

} // namespace

class TestSignalWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithTheSignalOrTheLimit_data()
    {
        QTest::addColumn<int>("limitMs"); // -1: no limit
        QTest::addColumn<bool>("emitFirst"); // the signal comes before the wait is awaited
        QTest::addColumn<int>("emitAfterMs"); // -1: the test emits nothing
        QTest::addColumn<bool>("expectedArrived");

        QTest::newRow("signal within the limit") << 5000 << false << 10 << true;
        QTest::newRow("signal without a limit") << -1 << false << 10 << true;
        QTest::newRow("signal between making and awaiting") << 5000 << true << -1 << true;
        QTest::newRow("limit passes first") << 20 << false << -1 << false;
    }

    void endsWithTheSignalOrTheLimit()
    {
        QFETCH(int, limitMs);
        QFETCH(bool, emitFirst);
        QFETCH(int, emitAfterMs);
        QFETCH(bool, expectedArrived);

        Sender sender;
        Waiter waiter;
        waiter.wait(&sender, std::chrono::milliseconds(limitMs), emitFirst);
        if (emitAfterMs >= 0) {
            QTest::qWait(emitAfterMs);
            Q_EMIT sender.done(2);
        }
        QTRY_VERIFY(waiter.arrived.has_value());
        QCOMPARE(*waiter.arrived, expectedArrived);
    }

    // Emissions that come after the wait ended (an answer queued while the limit passes, a
    // second one queued behind the first) are dropped with the wait: the coroutine goes on
    // exactly once.
    void lateAndRepeatedSignalsReachNothing_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("limitPassesFirst"); // wait for the limit before emitting
        QTest::addColumn<int>("emissions");

        QTest::newRow("answer after the limit") << 0 << true << 1;
        QTest::newRow("answer queued as the limit passes") << 0 << false << 1;
        QTest::newRow("two emissions queued at once") << 5000 << false << 2;
    }

    void lateAndRepeatedSignalsReachNothing()
    {
        QFETCH(int, limitMs);
        QFETCH(bool, limitPassesFirst);
        QFETCH(int, emissions);

        Sender sender;
        Waiter waiter;
        waiter.wait(&sender, std::chrono::milliseconds(limitMs), false);
        if (limitPassesFirst)
            QTRY_VERIFY(waiter.arrived.has_value());
        for (int i = 0; i < emissions; ++i)
            Q_EMIT sender.done(i);
        // A second waiter now sits where the first one's state was, as in a loop that waits
        // again; a call meant for the first must not end it either, only its own limit does.
        Waiter next;
        next.wait(&sender, 100ms, false);
        QTRY_VERIFY(next.arrived.has_value());

        QCOMPARE(waiter.resumed, 1);
        QCOMPARE(next.resumed, 1);
        QCOMPARE(*next.arrived, false);
    }
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
