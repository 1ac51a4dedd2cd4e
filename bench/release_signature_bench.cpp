// Checking a release archive's signature, against the baseline of reading the same file.
#include "core/update_service/release_signature.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Archive
{
    QTemporaryDir dir;
    // Initialisers run in declaration order, so dir has to stay above path.
    QString path = dir.filePath(QStringLiteral("Pennyloft_Windows.zip"));
    ReleaseSignature::KeyPair keys = ReleaseSignature::generateKeyPair();
    QByteArray signature;

    explicit Archive(qint64 megabytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'p');
        for (qint64 i = 0; i < megabytes; ++i)
            file.write(block);
        // Closing writes out what QFile still buffers, so that sign reads the whole archive.
        file.close();
        signature = ReleaseSignature::sign(path, QStringLiteral("Pennyloft_Windows.zip"), 13, keys.secretKey);
    }
};

void BM_VerifyArchive(benchmark::State &state)
{
    // Writing and signing the archive happen here, outside the timed loop.
    Archive archive(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReleaseSignature::verify(archive.path, QStringLiteral("Pennyloft_Windows.zip"), 13,
                                                          archive.signature, archive.keys.publicKey));
    // Multiplication binds tighter than the shift, so this is (iterations * megabytes) << 20: 10
    // iterations of 100 give 1,048,576,000 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}

void BM_BaselineReadArchive(benchmark::State &state)
{
    Archive archive(state.range(0));
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(archive.path);
        file.open(QIODevice::ReadOnly);
        // read returns 0 at the end of the file and -1 on an error, and either ends the loop; an
        // archive of 100 takes 1,600 chunks of 64 KiB.
        while (file.read(chunk.data(), chunk.size()) > 0)
            benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}

} // namespace

BENCHMARK(BM_VerifyArchive)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineReadArchive)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
