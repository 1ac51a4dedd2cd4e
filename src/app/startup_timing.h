#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

// How a start-up benchmark learns when this process showed its first frame with data, and at
// what memory cost. The launcher sets PENNYLOFT_STARTUP_REPORT to the moment it started the
// process, as nanoseconds on the system's steady clock (CLOCK_MONOTONIC on Linux); any other
// value measures from the first call of requestedOrigin(), at the top of main(). The process
// prints one line per milestone on standard output, for example
//   startup first-data-frame-ms=512.3 peak-kb=187432
// where peak-kb is the peak resident memory so far.
namespace StartupTiming {

inline constexpr char environmentVariable[] = "PENNYLOFT_STARTUP_REPORT";

// Nothing when the environment asks for no report.
std::optional<std::chrono::steady_clock::time_point> requestedOrigin();

// The peak resident set of this process so far, in KiB; -1 where the system does not say.
qint64 peakMemoryKb();

// Prints "startup <milestone>-ms=<ms from origin to at> peak-kb=<peak>" and flushes it.
void report(const QByteArray &milestone, std::chrono::steady_clock::time_point origin,
            std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

} // namespace StartupTiming
