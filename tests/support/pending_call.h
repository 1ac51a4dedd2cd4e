#pragma once

#include "core/async/signal_wait.h"
#include "core/errors/app_error.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

// A fake asynchronous operation that the test finishes by hand, so that a screen's state can be
// looked at while the operation runs. finish() lets every waiting call succeed, fail() lets
// them throw the given error.
class PendingCall : public QObject
{
    Q_OBJECT
public:
    int calls = 0;

    QCoro::Task<> wait()
    {
        ++calls;
        SignalWait released(this, &PendingCall::released);
        co_await released;
        if (m_failure)
            throw *m_failure;
    }

    void finish() { Q_EMIT released(); }
    void fail(AppError error)
    {
        m_failure = std::move(error);
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    std::optional<AppError> m_failure;
};
