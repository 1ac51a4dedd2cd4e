#include "features/import/command/import_preview_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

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
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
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

private slots:
    void printsTheRowsAsJson()
    {
        const Output output = runOn(dataDir + u"/alipay_gb18030.csv"_s);
        QCOMPARE(output.exitCode, 0);
        QVERIFY(output.err.isEmpty());

        const QJsonObject preview = QJsonDocument::fromJson(output.out).object();
        QCOMPARE(preview.value(u"format"_s).toString(), u"alipay"_s);
        QCOMPARE(preview.value(u"encoding"_s).toString(), u"GB18030"_s);
        const QJsonArray rows = preview.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(0).toObject(), (QJsonObject{
                                            {u"line"_s, 17},
                                            {u"time"_s, u"2026-03-28T12:30:45.000"_s},
                                            {u"type"_s, u"expense"_s},
                                            {u"amount"_s, 28},
                                            {u"method"_s, u"招商银行储蓄卡(1234)"_s},
                                            {u"counterparty"_s, u"老王面馆"_s},
                                            {u"category"_s, u"餐饮"_s},
                                            {u"note"_s, u"牛肉面"_s},
                                            {u"orderId"_s, u"2026032822001400001111111111"_s},
                                            {u"state"_s, u"new"_s},
                                        }));
        const QJsonObject neutral = rows.at(5).toObject();
        QCOMPARE(neutral.value(u"type"_s).toString(), u"transfer"_s);
        QCOMPARE(neutral.value(u"state"_s).toString(), u"skipped"_s);
        QCOMPARE(neutral.value(u"reason"_s).toString(), u"不计收支"_s);
    }

    void printsTheErrorAndFails()
    {
        const Output output = runOn(dataDir + u"/no_such_bill.csv"_s);
        QCOMPARE(output.exitCode, 1);
        QVERIFY(output.out.isEmpty());
        QVERIFY2(output.err.startsWith(u"no_such_bill.csv：无法打开文件"_s.toUtf8()), output.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestImportPreviewCommand)
#include "tst_import_preview_command.moc"
