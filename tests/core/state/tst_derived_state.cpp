/*
 * Checks how a DerivedState follows its sources, using a sum over two numbers that the test sets
 * or fails by hand. A change in a source leads to recompute(), which does nothing until both
 * sources have a value; a source's error is passed on while the last sum stays.
 */
#include "core/state/derived_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A source whose value the test sets.
class NumberState : public ObservableState
{
public:
    int value = 0;
    int restarts = 0;

    void set(int v)
    {
        value = v;
        markData();
    }
    void fail(const QString &text) { markError(text); }
    void restart() override { ++restarts; }
};

// The sum of two sources.
class SumState : public DerivedState
{
public:
    SumState(NumberState *a, NumberState *b)
        : m_a(a)
        , m_b(b)
    {
        addSource(a);
        addSource(b);
        recompute();
    }
    int value = 0;
    int computations = 0;

protected:
    void recompute() override
    {
        // The constructor already calls this before either source has a value; returning here
        // keeps the state Loading and the counter at 0.
        if (!sourcesReady())
            return;
        ++computations;
        value = m_a->value + m_b->value;
        markData();
    }

private:
    NumberState *m_a;
    NumberState *m_b;
};

} // namespace

class TestDerivedState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsItsSources()
    {
        // Declared before the sum, which keeps plain pointers to them, so they are destroyed after
        // it.
        NumberState a, b;
        SumState sum(&a, &b);
        QSignalSpy changes(&sum, &ObservableState::changed);

        a.set(2);
        QCOMPARE(sum.status(), ObservableState::Status::Loading); // b has no value yet
        QCOMPARE(sum.computations, 0);

        b.set(3);
        QCOMPARE(sum.status(), ObservableState::Status::Data);
        QCOMPARE(sum.value, 5);

        b.fail(QStringLiteral("网络不可用"));
        QCOMPARE(sum.status(), ObservableState::Status::Error);
        QCOMPARE(sum.errorText(), QStringLiteral("网络不可用"));
        QVERIFY(sum.hasValue()); // the last value stays available

        b.set(10);
        QCOMPARE(sum.status(), ObservableState::Status::Data);
        QVERIFY(sum.errorText().isEmpty());
        QCOMPARE(sum.value, 12);
        // The three changes are b.set(3), b.fail() and b.set(10), which gives 2 + 10 = 12;
        // a.set(2) caused none because b was not ready.
        QCOMPARE(changes.count(), 3);

        // Restarting a derived state recomputes it; it does not restart its sources.
        const int before = sum.computations;
        sum.restart();
        QCOMPARE(sum.computations, before + 1);
        QCOMPARE(a.restarts + b.restarts, 0);
    }
};

QTEST_GUILESS_MAIN(TestDerivedState)
#include "tst_derived_state.moc"
