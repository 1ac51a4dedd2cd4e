#pragma once

#include <QDateTime>

#include <functional>

// Where the server reads the current time; tests pass their own to move time forward.
using ServerClock = std::function<QDateTime()>;

inline ServerClock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
