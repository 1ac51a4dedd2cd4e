/*
 * Runs the import preview command in-process on a bill file and checks its exit code and what it
 * writes to its two streams. Temporary files take the place of the output and error streams, so no
 * separate process has to be started. runOn() hands both to the command, then reads each one back
 * and closes it through contents(). A readable bill must give JSON and an empty error stream; a
 * file that cannot be opened must give exit code 1, a message and no output.
 */
#include "features/import/command/import_preview_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstdio>

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

struct Output
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

QByteArray contents(FILE *file)
{
    // The command leaves the position after the last byte it wrote; without going back to the
    // start, fread() would find nothing.
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    // A read of 0 bytes ends the loop, so a last chunk shorter than the buffer is still appended.
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, static_cast<qsizetype>(read));
    std::fclose(file);
    return bytes;
}

Output runOn(const QString &path)
{
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    const int exitCode = ImportPreviewCommand::run(path, out, err);
    return {exitCode, contents(out), contents(err)};
}

} // namespace

class TestImportPreviewCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsTheRowsAsJson()
    {
        const Output output = runOn(dataDir + QStringLiteral("/alipay_gb18030.csv"));
        QCOMPARE(output.exitCode, 0);
        QVERIFY(output.err.isEmpty());

        const QJsonObject preview = QJsonDocument::fromJson(output.out).object();
        QCOMPARE(preview.value(QStringLiteral("format")).toString(), QStringLiteral("alipay"));
        QCOMPARE(preview.value(QStringLiteral("encoding")).toString(), QStringLiteral("GB18030"));
        const QJsonArray rows = preview.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(0).toObject(),
                 (QJsonObject{
                     {QStringLiteral("line"), 17},
                     {QStringLiteral("time"), QStringLiteral("2026-03-28T12:30:45.000")},
                     {QStringLiteral("type"), QStringLiteral("expense")},
                     {QStringLiteral("amount"), 28},
                     {QStringLiteral("method"), QStringLiteral("招商银行储蓄卡(1234)")},
                     {QStringLiteral("counterparty"), QStringLiteral("老王面馆")},
                     {QStringLiteral("category"), QStringLiteral("餐饮")},
                     {QStringLiteral("note"), QStringLiteral("牛肉面")},
                     {QStringLiteral("orderId"), QStringLiteral("2026032822001400001111111111")},
                     {QStringLiteral("state"), QStringLiteral("new")},
                 }));
        const QJsonObject neutral = rows.at(5).toObject();
        QCOMPARE(neutral.value(QStringLiteral("type")).toString(), QStringLiteral("transfer"));
        QCOMPARE(neutral.value(QStringLiteral("state")).toString(), QStringLiteral("skipped"));
        QCOMPARE(neutral.value(QStringLiteral("reason")).toString(), QStringLiteral("不计收支"));
    }

    void printsTheErrorAndFails()
    {
        const Output output = runOn(dataDir + QStringLiteral("/no_such_bill.csv"));
        QCOMPARE(output.exitCode, 1);
        QVERIFY(output.out.isEmpty());
        // Only the start is compared, as UTF-8 bytes, so further detail may follow the message.
        QVERIFY2(output.err.startsWith(QStringLiteral("no_such_bill.csv：无法打开文件").toUtf8()),
                 output.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestImportPreviewCommand)
#include "tst_import_preview_command.moc"
