/*
 * Runs bill files through the reader and compares what comes out with plain text. Fixture files
 * are parsed whole and each row is flattened to one line, so a change in any rendered field shows
 * up as a text difference. Broken files are written to a temporary directory and must raise an
 * error with an exact message. The size limit and the missing file are tried on the table-reading
 * step, and the encoding detection is tried directly on raw bytes.
 */
#include "features/import/parsing/bill_reader.h"
#include "features/import/parsing/text_encoding.h"

#include "core/errors/app_error.h"
#include "core/format/number_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// IMPORT_TEST_DATA must be defined by the build as a string literal, since QStringLiteral needs
// one at compile time. It names the directory of the fixtures.
const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

// One row on one line: where it is, what it books, and whether it is skipped and why.
QString rendered(const BillRow &row)
{
    // The target method is added only when there is one, so a transfer between accounts reads
    // 招商银行→微信零钱 and other rows show a single name.
    QString method = row.method;
    if (!row.toMethod.isEmpty())
        method += QStringLiteral("→") + row.toMethod;
    // Skip values other than the two tested below come out as "new", without a reason.
    QString state = QStringLiteral("new");
    if (row.skip == BillRow::Skip::Neutral)
        state = QStringLiteral("neutral(") + row.reason + u')';
    else if (row.skip == BillRow::Skip::NotBooked)
        state = QStringLiteral("skipped(") + row.reason + u')';
    // The line number fills %1 first, then one call fills %2 to %9 in a single pass, so a percent
    // sign inside a note or name is not taken for a placeholder. Empty fields keep their
    // separators: a row without a category shows two blanks before the bracket, and one without an
    // order id shows a bare #.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 [%7] #%8 %9")
        .arg(row.line)
        .arg(row.time.toIsoText(), row.type, shortestNumberText(row.amount), method, row.category, row.description(),
             row.orderId, state);
}

QStringList renderedRows(const ParsedBill &bill)
{
    QStringList rows;
    for (const BillRow &row : bill.rows)
        rows.append(rendered(row));
    return rows;
}

// Writes the bytes unchanged, without text mode, so line ends and zero bytes reach the reader as
// given. The file is closed when the function returns, which flushes it before the caller parses
// the path. A failed write aborts the run, because a truncated fixture would otherwise look like a
// reader error.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestBillReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each made-up fixture read whole: format and encoding found from the content, the header
    // lines above the table and the footer below it passed over, every row as it will be booked.
    void readsEachFormat_data()
    {
        // Each expected string starts with the line of the source file where the record begins,
        // not with its position among the rows. This is what pins down how many lines were passed
        // over above the table.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("rows");

        // Rows 21 and 22 are both transfers without a category, yet one is skipped for its refund
        // status and the other is neutral. The type alone therefore does not tell whether or why a
        // row is left out. The order ids must come out without the trailing tabs.
        QTest::newRow("Alipay, GB18030, CRLF, trailing tabs and commas, footer")
            << QStringLiteral("alipay_gb18030.csv") << QStringLiteral("alipay") << QStringLiteral("GB18030")
            << QStringList{
                   QStringLiteral("17 2026-03-28T12:30:45.000 expense 28.0 招商银行储蓄卡(1234) 餐饮 [老王面馆 · "
                                  "牛肉面] #2026032822001400001111111111 new"),
                   QStringLiteral("18 2026-03-25T18:02:10.000 expense 35.5 花呗 交通 [滴滴出行 · 快车] "
                                  "#2026032522001400002222222222 new"),
                   QStringLiteral("19 2026-03-20T09:00:00.000 income 8000.0 余额 其他 [某某科技有限公司 · 3月工资] "
                                  "#2026032022001400003333333333 new"),
                   QStringLiteral("20 2026-03-18T20:15:00.000 expense 90.0 招商银行储蓄卡(1234) 购物 [超市便利店 · "
                                  "纸巾] #2026031822001400004444444444 skipped(交易关闭)"),
                   QStringLiteral("21 2026-03-18T20:30:00.000 transfer 90.0 招商银行储蓄卡(1234)  [超市便利店 · "
                                  "退款-纸巾] #2026031822001400004444444444_1 skipped(退款成功)"),
                   QStringLiteral("22 2026-03-15T10:00:00.000 transfer 1000.0 余额  [余额宝 · 余额宝-单次转入] "
                                  "#2026031522001400005555555555 neutral(不计收支)"),
                   QStringLiteral("23 2026-03-12T07:45:00.000 expense 90.0 招商银行储蓄卡(1234) 购物 [楼下超市 · "
                                  "洗衣液, 大瓶 · 送货上门] #2026031222001400006666666666 new"),
                   QStringLiteral("24 2026-03-10T08:00:00.000 expense 1000.0 余额宝 交通 [地铁 · 地铁车票] "
                                  "#2026031022001400007777777777 new"),
               };
        // Row 20 has no method, hence the two blanks after 200.0. Row 22 is left out for its full
        // refund but still listed with its amount, so skipped rows stay visible in the result.
        QTest::newRow("WeChat CSV, UTF-8, ¥ and ￥, \"/\" rows, refunds")
            << QStringLiteral("wechat_utf8.csv") << QStringLiteral("wechat") << QStringLiteral("UTF-8")
            << QStringList{
                   QStringLiteral("18 2026-03-29T08:15:00.000 expense 12.5 零钱 其他 [楼下便利店 · 早餐,牛奶] "
                                  "#4200000001202603290000000001 new"),
                   QStringLiteral("19 2026-03-27T19:40:00.000 expense 33.8 招商银行(1234) 其他 [水果摊] "
                                  "#100000000120260327000000002 new"),
                   QStringLiteral(
                       "20 2026-03-26T12:00:00.000 income 200.0  其他 [小李] #1000039901202603260000000003 new"),
                   QStringLiteral("21 2026-03-24T21:00:00.000 transfer 500.0 招商银行(1234)  [招商银行(1234)] "
                                  "#4200000002202603240000000004 neutral(不计收支)"),
                   QStringLiteral("22 2026-03-22T13:00:00.000 expense 30.0 零钱 其他 [外卖平台 · 午餐] "
                                  "#4200000003202603220000000005 skipped(已全额退款)"),
                   QStringLiteral("23 2026-03-21T09:30:00.000 expense 30.0 零钱 其他 [咖啡店 · 拿铁 · 加燕麦奶] "
                                  "#4200000004202603210000000006 new"),
               };
        // A workbook reports UTF-8 as its encoding and gives the same format name as the CSV from
        // the same source. Its line numbers are followed here from 9 to 12.
        QTest::newRow("WeChat .xlsx: shared and inline strings, a day number, a plain number")
            << QStringLiteral("wechat.xlsx") << QStringLiteral("wechat") << QStringLiteral("UTF-8")
            << QStringList{
                   QStringLiteral("9 2026-03-29T08:15:00.000 expense 12.5 零钱 其他 [楼下便利店 · 早餐] "
                                  "#4200000001202603290000000001 new"),
                   QStringLiteral("10 2026-03-26T19:30:00.000 expense 33.8 招商银行(1234) 其他 [水果摊] "
                                  "#100000000120260327000000002 new"),
                   QStringLiteral(
                       "11 2026-03-26T12:00:00.000 income 200.0  其他 [小李] #1000039901202603260000000003 new"),
                   QStringLiteral("12 2026-03-24T21:00:00.000 transfer 100.0 零钱  [招商银行(1234)] "
                                  "#4200000002202603240000000004 neutral(不计收支)"),
               };
        QTest::newRow("our export, UTF-8 BOM, a note across lines, UTC and microseconds")
            << QStringLiteral("pennyloft_export.csv") << QStringLiteral("pennyloft") << QStringLiteral("UTF-8 BOM")
            << QStringList{
                   QStringLiteral(
                       "2 2026-03-02T08:30:00.000 expense 12.5 招商银行 餐饮 [早餐 \"豆浆\", 油条\n第二行] # new"),
                   QStringLiteral("4 2026-03-02T10:00:00.250123 income 8000.0 招商银行 工资 [] # new"),
                   QStringLiteral("5 2026-03-03T09:00:00.000 transfer 200.0 招商银行→微信零钱 计入预算 [] # new"),
                   QStringLiteral("6 2026-03-04T12:00:00.000 expense 1e-7 微信零钱 水电费 [] # new"),
                   QStringLiteral("7 2026-03-05T12:00:00.000 退款 5.0 微信零钱  [] # skipped(类型“退款”无法记账)"),
               };
        // Bank files share the format name "csv". parseFile gets no column mapping here, so the
        // columns have to be found from the header. 银行账单 stands in as the method, and the
        // thousands comma is gone from 1234.56.
        QTest::newRow("bank CSV, UTF-16LE, date and time apart, out and in columns, thousands")
            << QStringLiteral("bank_utf16le.csv") << QStringLiteral("csv") << QStringLiteral("UTF-16LE")
            << QStringList{
                   QStringLiteral("4 2026-03-02T09:30:00.000 expense 1234.56 银行账单 其他 [某某电器 · 消费] # new"),
                   QStringLiteral(
                       "5 2026-03-05T12:00:00.000 income 5000.0 银行账单 其他 [某某科技有限公司 · 代发工资] # new"),
                   QStringLiteral("6 2026-03-06T18:05:01.000 expense 12.0 银行账单 其他 [地铁 · 快捷支付] # new"),
               };
        QTest::newRow("bank CSV, GB18030, one signed amount, parentheses, ¥, spare comma")
            << QStringLiteral("bank_gb18030.csv") << QStringLiteral("csv") << QStringLiteral("GB18030")
            << QStringList{
                   QStringLiteral("2 2026-03-05T00:00:00.000 expense 1200.0 银行账单 其他 [房东 · 房租] # new"),
                   QStringLiteral("3 2026-03-07T08:05:00.000 expense 35.0 银行账单 其他 [加油站 · 加油] # new"),
                   QStringLiteral("4 2026-03-09T00:00:00.000 income 5000.0 银行账单 其他 [本人 · 转入] # new"),
                   QStringLiteral("5 2026-03-10T00:00:00.000 income 0.0 银行账单 其他 [年费减免] # skipped(金额为零)"),
               };
    }

    void readsEachFormat()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        QFETCH(QStringList, rows);

        const ParsedBill bill = BillReader::parseFile(dataDir + u'/' + file);
        // Format and encoding are compared before the rows. A failed QCOMPARE leaves the function,
        // so a wrongly detected file is reported as such and not as a list of odd rows.
        QCOMPARE(billFormatName(bill.format), format);
        QCOMPARE(bill.encoding, encoding);
        // The parsed bill holds the bare file name, although the path passed in had a directory.
        QCOMPARE(bill.fileName, file);
        QCOMPARE(renderedRows(bill), rows);
    }

    // A file that cannot be read gives one message naming the file, the line where there is one,
    // and the reason; nothing is read from it.
    void namesTheFileTheLineAndTheReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        const QByteArray alipayHeader =
            "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号\n";
        QTest::newRow("empty") << QByteArray() << QStringLiteral("bill.csv：文件是空的");
        // Blanks, tabs and line ends alone count as an empty file, with the same message as zero
        // bytes.
        QTest::newRow("only blanks") << QByteArray(" \r\n\t\r\n") << QStringLiteral("bill.csv：文件是空的");
        QTest::newRow("no table") << QByteArray("just a note\nand another\n")
                                  << QStringLiteral("bill.csv：无法识别的文件格式：找不到账单的表头");
        // The length is passed explicitly because the bytes include a zero, at which the
        // constructor would otherwise stop.
        QTest::newRow("not text") << QByteArray("\x81\x30\xff\xfe\x00\x81", 6)
                                  << QStringLiteral(
                                         "bill.csv：无法识别文件的文字编码（支持 UTF-8、GB18030 和 UTF-16）");
        // The file is named bill.csv, yet the error is about .xlsx: the leading PK bytes choose
        // the workbook path, not the extension.
        QTest::newRow("zip that is no workbook")
            << QByteArray("PK\x03\x04garbage")
            << QStringLiteral("bill.csv：无法读取这个 .xlsx 文件（Not a zip archive）");
        QTest::newRow("missing column")
            << QByteArray("交易时间,交易分类,商品说明,收/支,收/付款方式\n2026-03-01 10:00:00,餐饮美食,面,支出,余额\n")
            << QStringLiteral("bill.csv 第 1 行：缺少“金额”列");
        // The text has the right shape but the day does not exist. It is refused, not rolled over
        // to 2 March.
        QTest::newRow("bad date") << alipayHeader + "2026-02-30 10:00:00,餐饮美食,店,面,支出,12.00,余额,交易成功,1\n"
                                  << QStringLiteral("bill.csv 第 2 行：交易时间“2026-02-30 10:00:00”无法识别");
        QTest::newRow("bad amount on a later line") << alipayHeader +
                "2026-03-01 10:00:00,餐饮美食,店,面,支出,12.00,余额,交易成功,1\n"
                "2026-03-01 11:00:00,餐饮美食,店,面,支出,12..0,余额,交易成功,2\n"
                                                    << QStringLiteral("bill.csv 第 3 行：金额“12..0”无法识别");
        // In this format an unknown direction is an error. A bank file differs: there an unknown
        // type word falls back to the sign of the amount.
        QTest::newRow("unknown direction")
            << alipayHeader + "2026-03-01 10:00:00,餐饮美食,店,面,借出,12.00,余额,交易成功,1\n"
            << QStringLiteral("bill.csv 第 2 行：收/支“借出”无法识别");
        QTest::newRow("bank CSV without a date column")
            << QByteArray("编号,金额\n1,12.00\n2,13.00\n") << QStringLiteral("bill.csv 第 1 行：请选择日期所在的列");
        // 1.00 out and 2.00 in on the same row leave the direction undecided, so the row is
        // refused and neither side is preferred.
        QTest::newRow("bank CSV with amounts on both sides")
            << QByteArray("日期,支出,收入\n2026-03-01,1.00,2.00\n")
            << QStringLiteral("bill.csv 第 2 行：支出和收入两列都有金额");
    }

    void namesTheFileTheLineAndTheReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("bill.csv"), bytes);
        try {
            const ParsedBill bill = BillReader::parseFile(path);
            // Reached only if parsing did not throw. QFAIL records the failure and returns, and
            // the row count hints at what was read by mistake.
            QFAIL(qPrintable(QStringLiteral("read %1 rows").arg(bill.rows.size())));
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
            // Every case above must be of the Format kind, including those about an empty file or
            // an unknown encoding.
            QCOMPARE(error.kind(), AppError::Kind::Format);
        }
    }

    // A file far beyond any bill is refused by its size, before anything is read into memory.
    void refusesAHugeFileUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 200 * 1024 * 1024 is 209715200 bytes. The message below says 200 MB, so its megabytes
        // are units of 1024 * 1024; decimal ones would give about 210.
        QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse: no 200 MB written
        file.close();
        try {
            BillReader::readTable(path);
            QFAIL("a 200 MB file was read");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("huge.csv：文件有 200 MB，超过了账单文件的上限 50 MB"));
        }
    }

    void refusesAMissingFile()
    {
        try {
            BillReader::readTable(dataDir + QStringLiteral("/no_such_bill.csv"));
            QFAIL("a missing file was read");
        } catch (const AppError &error) {
            // Only the start of the message is fixed, since the text after it is left open. On a
            // mismatch QVERIFY2 prints the whole message.
            QVERIFY2(error.message().startsWith(QStringLiteral("no_such_bill.csv：无法打开文件")),
                     qPrintable(error.message()));
        }
    }

    void detectsTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding"); // empty: not decodable
        QTest::addColumn<QString>("text");

        const QString text = QStringLiteral("交易时间,金额\n");
        QTest::newRow("UTF-8") << text.toUtf8() << QStringLiteral("UTF-8") << text;
        // The mark is reported in the encoding name but must not remain in the text, which equals
        // that of the case without it.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QStringLiteral("UTF-8 BOM")
                                        << text;
        QTest::newRow("GB18030") << QByteArray("\xBD\xBB\xD2\xD7\xCA\xB1\xBC\xE4,\xBD\xF0\xB6\xEE\n")
                                 << QStringLiteral("GB18030") << text;
        // The first character takes four bytes and must become U+0080. A decoder that knows only
        // one-byte and two-byte characters fails here.
        QTest::newRow("GB18030 four-byte character") << QByteArray("\x81\x30\x81\x30,\xBD\xF0\xB6\xEE")
                                                     << QStringLiteral("GB18030") << QStringLiteral("\u0080,金额");
        // utf16() gives the code units in the byte order of the machine, so these bytes are
        // little-endian only on a little-endian host. Each unit is two bytes, hence size() * 2.
        const QByteArray utf16le(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + utf16le << QStringLiteral("UTF-16LE") << text;
        // Swapping the two bytes of each unit turns the little-endian copy into big-endian: a line
        // feed goes from 0A 00 to 00 0A.
        QByteArray utf16be = utf16le;
        for (qsizetype i = 0; i + 1 < utf16be.size(); i += 2)
            std::swap(utf16be[i], utf16be[i + 1]);
        QTest::newRow("UTF-16BE with BOM") << QByteArray("\xFE\xFF") + utf16be << QStringLiteral("UTF-16BE") << text;
        // The text is plain ASCII, so in UTF-16LE every second byte is zero. Such a pattern lets
        // the encoding be told without a mark.
        const QString ascii = QStringLiteral("date,amount\n2026-03-01,12.00\n");
        QTest::newRow("UTF-16LE without BOM")
            << QByteArray(reinterpret_cast<const char *>(ascii.utf16()), ascii.size() * 2) << QStringLiteral("UTF-16LE")
            << ascii;
        // The mark promises UTF-8, but C3 must be followed by a continuation byte and 28 is not
        // one. The result has to be no value, not text with replacement characters.
        QTest::newRow("UTF-8 BOM before invalid bytes") << QByteArray("\xEF\xBB\xBF\xC3\x28") << QString() << QString();
        QTest::newRow("no encoding at all") << QByteArray("\x80\x80\xFF") << QString() << QString();
    }

    void detectsTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, text);

        const std::optional<DecodedText> decoded = decodeBillText(bytes);
        // An empty expected encoding stands for "no result". With no decoded text there is nothing
        // further to compare.
        QCOMPARE(decoded.has_value(), !encoding.isEmpty());
        if (decoded) {
            QCOMPARE(decoded->encoding, encoding);
            QCOMPARE(decoded->text, text);
        }
    }
};

QTEST_GUILESS_MAIN(TestBillReader)
#include "tst_bill_reader.moc"
