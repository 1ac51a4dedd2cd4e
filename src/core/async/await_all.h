#pragma once

#include <QCoroTask>

#include <exception>
#include <vector>

// Waits for tasks that are already running side by side (a QCoro task starts when it is
// called) until every one has finished, then rethrows the first failure, if any. Unlike
// awaiting them one by one and leaving at the first error, nothing is still running when this
// returns or throws, so the caller's next step never overlaps a late write.
inline QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks)
{
    std::exception_ptr firstFailure;
    for (QCoro::Task<> &task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}
