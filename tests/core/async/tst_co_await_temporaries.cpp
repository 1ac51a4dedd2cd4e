// What g++ 12 does with temporaries inside a co_await expression, for the rule in
// docs/conventions.md. Each case awaits an expression holding a temporary whose destructor
// frees memory, across a real suspension of the event loop, and checks that every temporary
// was destroyed exactly once. This file is built with AddressSanitizer, so a second
// destruction stops the test with a double free.
//
// The shapes the rule forbids are not here, since they cannot run: with g++ 12.2 a lambda
// with captures inside a co_await expression is destroyed twice (a double free), and so is a
// struct without constructors made with braces (`Pair{…}`, or `{…}` for such a parameter); a
// `?:` choosing between two awaited calls uses a destroyed temporary; a braced list for an
// std::initializer_list does not compile ("array used as initializer"); and
// `co_return m_member;` moves out of the member.

#include <QCoroFuture>
#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>
#include <QString>
#include <QTest>
#include <QtConcurrent>

#include <functional>

namespace {

int alive = 0;

// Owns heap memory, so that destroying it twice is a double free.
struct Tracked
{
    int *value;
    Tracked()
        : value(new int(7))
    {
        ++alive;
    }
    Tracked(const Tracked &other)
        : value(new int(*other.value))
    {
        ++alive;
    }
    Tracked(Tracked &&other) noexcept
        : value(std::exchange(other.value, nullptr))
    {
        ++alive;
    }
    Tracked &operator=(const Tracked &) = delete;
    ~Tracked()
    {
        delete value;
        --alive;
    }
    int get() const { return value ? *value : -1; }
};

QCoro::Task<> suspendOnce()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

QCoro::Task<int> byValue(Tracked tracked)
{
    co_await suspendOnce();
    co_return tracked.get();
}

QCoro::Task<int> byReference(const Tracked &tracked)
{
    co_await suspendOnce();
    co_return tracked.get();
}

QCoro::Task<int> byFunction(std::function<int()> function)
{
    co_await suspendOnce();
    co_return function();
}

QCoro::Task<int> byText(QString text)
{
    co_await suspendOnce();
    co_return int(text.size());
}

// The shape of QueryBuilder: a copyable value whose steps return changed copies and whose last
// step is a coroutine.
struct Builder
{
    Tracked tracked;
    QString text;
    Builder with(QString more) const
    {
        Builder next = *this;
        next.text += more;
        return next;
    }
    QCoro::Task<int> run() const
    {
        co_await suspendOnce();
        co_return tracked.get() + int(text.size());
    }
};

Builder makeBuilder()
{
    return Builder{Tracked(), QStringLiteral("a")};
}

int tracked(const Tracked &t)
{
    return t.get();
}

// Waits for the task, then for the event loop to settle, so that the awaited coroutine frames
// (which end a moment after their result arrives) are gone too.
int settled(QCoro::Task<int> task)
{
    const int result = QCoro::waitFor(std::move(task));
    QTest::qWait(5);
    return result;
}

} // namespace

class TestCoAwaitTemporaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { alive = 0; }
    void cleanup() { QCOMPARE(alive, 0); }

    void argumentByValue()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> { co_return co_await byValue(Tracked()); }()), 7);
    }

    void argumentByReference()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> { co_return co_await byReference(Tracked()); }()), 7);
    }

    void textExpression()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> {
                     co_return co_await byText(QStringLiteral("ab") + QString::number(12));
                 }()),
                 4);
    }

    void builderChain()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> {
                     co_return co_await makeBuilder().with(QStringLiteral("b")).with(QStringLiteral("c")).run();
                 }()),
                 10);
    }

    void lambdaWithoutCaptures()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> { co_return co_await byFunction([] { return 7; }); }()), 7);
    }

    void capturingLambdaNamedFirst()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> {
                     const std::function<int()> function = [tracked = Tracked()] { return tracked.get(); };
                     co_return co_await byFunction(function);
                 }()),
                 7);
    }

    void futureOfAFunctionWithArguments()
    {
        QCOMPARE(settled([]() -> QCoro::Task<int> { co_return co_await QtConcurrent::run(tracked, Tracked()); }()), 7);
    }
};

QTEST_GUILESS_MAIN(TestCoAwaitTemporaries)
#include "tst_co_await_temporaries.moc"
