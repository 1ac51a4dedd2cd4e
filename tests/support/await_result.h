#pragma once

#include "core/errors/app_error.h"

#include <QCoroTask>

#include <optional>
#include <variant>

// Runs a task to its end in a nested event loop and hands back its value or the AppError it
// threw. (QCoro::waitFor alone would never return if the task throws.)
template<typename T>
std::variant<T, AppError> awaitResult(QCoro::Task<T> task)
{
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<std::variant<T, AppError>>> {
        try {
            co_return std::variant<T, AppError>(std::in_place_index<0>, co_await std::move(inner));
        } catch (const AppError &error) {
            co_return std::variant<T, AppError>(std::in_place_index<1>, error);
        }
    };
    return *QCoro::waitFor(guarded(std::move(task)));
}

// The same for a task without a value: nothing, or the AppError it threw.
inline std::optional<AppError> awaitFailure(QCoro::Task<> task)
{
    auto guarded = [](QCoro::Task<> inner) -> QCoro::Task<std::optional<AppError>> {
        try {
            co_await std::move(inner);
        } catch (const AppError &error) {
            co_return error;
        }
        co_return std::nullopt;
    };
    return QCoro::waitFor(guarded(std::move(task)));
}
