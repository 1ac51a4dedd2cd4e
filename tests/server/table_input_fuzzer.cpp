// libFuzzer entry: the first line of the input is a URL query, the rest a request body.
#include "input_probe.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QString problem =
        newline < 0 ? probeTableInput(input, {}) : probeTableInput(input.left(newline), input.mid(newline + 1));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
