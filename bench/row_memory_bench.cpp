// How many bytes of heap each transaction costs in each form the program holds it in: the
// snapshot text, the rows as Qt JSON values (what a one-off read returns), a change stream's
// list of row texts, and the records the screens read. The figures are measured from the
// allocator's own count (mallinfo2), so they include its overhead per block.
//
//   row_memory_bench [--rows 100000] [--snapshot path-of-a-cache_transactions.pref]
//
// Without a snapshot file the rows are made up, shaped as the backend delivers them.

#include "made_up_transactions.h"

#include "core/backend/realtime/ordered_row_list.h"
#include "core/state/collection_snapshot.h"
#include "features/transaction/models/transaction_model.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <optional>

#include <malloc.h>

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

QByteArray snapshotText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
    QByteArray content(file.size(), Qt::Uninitialized);
    content.resize(file.read(content.data(), content.size()));
    // A stored snapshot starts with the store's one-line header.
    const qsizetype lineEnd = content.indexOf('\n');
    if (content.startsWith("text") && lineEnd >= 0)
        content.remove(0, lineEnd + 1);
    return content;
}

void report(const char *form, qint64 bytes, qsizetype rows)
{
    std::printf("%-44s %9.1f MB %7.0f bytes per row\n", form, double(bytes) / 1e6, double(bytes) / double(rows));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Made-up rows (default 100000)."),
                                        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption snapshotOption(QStringLiteral("snapshot"),
                                            QStringLiteral("A stored transactions snapshot to read instead."),
                                            QStringLiteral("path"));
    parser.addOptions({rowsOption, snapshotOption});
    parser.process(app);

    qint64 before = heapInUse();
    const QByteArray text = parser.isSet(snapshotOption)
        ? snapshotText(parser.value(snapshotOption))
        : encodeSnapshot(madeUpTransactionRows(parser.value(rowsOption).toInt()));
    const qint64 textBytes = heapInUse() - before;

    before = heapInUse();
    const QJsonArray rows = QJsonDocument::fromJson(text).array();
    const qint64 jsonBytes = heapInUse() - before;
    if (rows.isEmpty())
        qFatal("no rows to measure");

    before = heapInUse();
    const std::optional<OrderedRowList> ordered =
        OrderedRowList::fromArrayText(text, {.column = QStringLiteral("time"), .descending = true});
    const qint64 orderedBytes = heapInUse() - before;

    before = heapInUse();
    QList<TransactionModel> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(TransactionModel::fromJson(row.toObject()));
    const qint64 recordBytes = heapInUse() - before;

    std::printf("%lld rows, sizeof(TransactionModel) = %zu\n", qlonglong(rows.size()), sizeof(TransactionModel));
    report("snapshot text", textBytes, rows.size());
    report("rows as Qt JSON values", jsonBytes, rows.size());
    report("a stream's rows (texts, ids and sort values)", orderedBytes, rows.size());
    report("records (QList<TransactionModel>)", recordBytes, rows.size());
    return 0;
}
