#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

// Waits, as a named local in a coroutine, for the next emission of one signal, or for a time
// limit to pass:
//
//     SignalWait finished(job, &Job::finished, 20s);
//     job->start();
//     const bool arrived = co_await finished;
//
// It connects when it is made, so an emission between making and awaiting is not missed. The
// signal is taken through a queued call, so the waiting coroutine never resumes inside the
// sender's emission.
//
// Why not qCoro(object, signal, timeout): QCoro 0.8 queues the signal to a call that points at
// its awaiter, and a signal that arrives after the timeout, or a second emission queued before
// the first was handled, runs that call after the awaiter is gone. Here the connections and
// the timer belong to one context object that dies with the wait, together with every call
// still queued for it, so nothing can reach the wait once it has ended.
//
// If the sender is destroyed first the wait never ends, as the coroutine that waits usually
// belongs to the sender. A negative time limit waits without one. Only one coroutine may await
// a SignalWait, once.
class SignalWait
{
public:
    template<typename Sender, typename Signal>
    SignalWait(Sender *sender, Signal signal, std::chrono::milliseconds timeLimit = std::chrono::milliseconds(-1))
        : m_context(new QObject)
    {
        m_connections[0] = QObject::connect(
            sender, signal, m_context.get(), [this](auto &&...) { finish(true); }, Qt::QueuedConnection);
        m_connections[1] = QObject::connect(sender, &QObject::destroyed, m_context.get(), [this] { stop(); });
        if (timeLimit.count() >= 0) {
            auto *timer = new QTimer(m_context.get());
            timer->setSingleShot(true);
            m_connections[2] = QObject::connect(timer, &QTimer::timeout, m_context.get(), [this] { finish(false); });
            timer->start(timeLimit);
            m_timer = timer;
        }
    }

    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;

    ~SignalWait() { stop(); }

    // co_await gives true when the signal came, false when the time limit passed first.
    // (Through a small awaiter that points here: g++ 12 copies an lvalue awaitable.)
    auto operator co_await() noexcept
    {
        struct Awaiter
        {
            SignalWait *wait;
            bool await_ready() const noexcept { return wait->m_done; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
            bool await_resume() const noexcept { return wait->m_arrived; }
        };
        return Awaiter{this};
    }

private:
    // The context may be in the middle of one of its own calls (the one that resumed the
    // coroutine that is now ending the wait). stop() has already cut its connections and
    // dropped its other queued calls; the object itself goes once that call has returned.
    struct ContextDeleter
    {
        void operator()(QObject *context) const { context->deleteLater(); }
    };

    void stop()
    {
        for (QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
        if (m_timer) {
            m_timer->stop();
            m_timer = nullptr;
        }
        if (m_context)
            QCoreApplication::removePostedEvents(m_context.get(), QEvent::MetaCall);
    }

    void finish(bool arrived)
    {
        if (m_done)
            return;
        m_done = true;
        m_arrived = arrived;
        stop();
        // Resuming may end the coroutine and with it this object: nothing touches it after.
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    std::unique_ptr<QObject, ContextDeleter> m_context;
    QTimer *m_timer = nullptr; // a child of the context
    QMetaObject::Connection m_connections[3];
    std::coroutine_handle<> m_waiting;
    bool m_done = false;
    bool m_arrived = false;
};
