#pragma once

#include "core/errors/app_error.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <functional>
#include <variant>

// Runs `work` on a worker thread of the global pool, so reading a large file or parsing a long
// text never stalls a frame, and hands back its value here, or rethrows its AppError here.
// Any other exception must not leave `work`: the pool has no caller to give it to.
template<typename T>
QCoro::Task<T> onWorker(std::function<T()> work)
{
    using Outcome = std::variant<T, AppError>;
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return Outcome(std::in_place_index<0>, work());
        } catch (const AppError &error) {
            return Outcome(std::in_place_index<1>, error);
        }
    });
    Outcome outcome = co_await future;
    if (const AppError *error = std::get_if<AppError>(&outcome))
        throw *error;
    co_return std::get<T>(std::move(outcome));
}
