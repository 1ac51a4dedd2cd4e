#include "app/startup_timing.h"

#include <QFile>
#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// psapi.h needs the declarations of windows.h before it.
#include <psapi.h>
#endif

namespace StartupTiming {

std::optional<std::chrono::steady_clock::time_point> requestedOrigin()
{
    static const auto entered = std::chrono::steady_clock::now();
    if (!qEnvironmentVariableIsSet(environmentVariable))
        return std::nullopt;
    bool isNumber = false;
    const qint64 launched = qEnvironmentVariable(environmentVariable).toLongLong(&isNumber);
    if (!isNumber)
        return entered;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(launched));
}

qint64 peakMemoryKb()
{
#if defined(Q_OS_LINUX)
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return -1;
    return qint64(counters.PeakWorkingSetSize / 1024);
#else
    return -1;
#endif
}

void report(const QByteArray &milestone, std::chrono::steady_clock::time_point origin,
            std::chrono::steady_clock::time_point at)
{
    const double ms = std::chrono::duration<double, std::milli>(at - origin).count();
    std::printf("startup %s-ms=%.1f peak-kb=%lld\n", milestone.constData(), ms, static_cast<long long>(peakMemoryKb()));
    std::fflush(stdout);
}

} // namespace StartupTiming
