/*
 * Exports small sets of transactions into a temporary folder and checks the CSV bytes, the share
 * request and the messages shown to the user. The export tests run TransactionExport on a real
 * ExportService, while RecordingSharer takes the place of the share facility and FakeScreen that
 * of the page that asked. The first test spells out the expected bytes in full, so a change to
 * quoting, number or time format shows up there. It also ties transactionsCsv to those bytes,
 * which lets the tests for repeated exports and closed screens use that function as their
 * reference.
 */
#include "features/transaction/services/transaction_export.h"
#include "features/transaction/services/transactions_csv.h"

#include "core/errors/app_error.h"
#include "core/export_service/export_service.h"
#include "core/export_service/file_sharer.h"

#include "recording_sharer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// QTest keeps table values by meta type; this lets the shareFailure column hold an optional text.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Days fall in August 2026 and the second is fixed at 7. Microseconds travel apart from the QTime,
// which holds no more than milliseconds: 5 ms and 250 µs are expected as ".005250" in the file.
RecordTime localTime(int day, int hour, int minute, int millisecond = 0, int microsecond = 0)
{
    return RecordTime(QDateTime(QDate(2026, 8, day), QTime(hour, minute, 7, millisecond)), microsecond);
}

// The quotes inside the second name are deliberate: the file must double them, so the cell reads
// "微信 ""零钱""" with its own enclosing quotes.
const QList<AccountModel> accounts{
    AccountModel({.id = 1, .name = QStringLiteral("招商银行"), .type = QStringLiteral("bank")}),
    AccountModel({.id = 2, .name = QStringLiteral("微信 \"零钱\""), .type = QStringLiteral("wallet")}),
};

TransactionModel expense(double amount)
{
    return TransactionModel({.id = 10,
                             .fromAccount = 1,
                             .amount = amount,
                             .type = QStringLiteral("expense"),
                             .category = QStringLiteral("餐饮"),
                             .time = localTime(3, 9, 5)});
}

// A file that cannot be opened yields a marker text, so a missing file fails the comparison
// differently from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QByteArray bom = "\xEF\xBB\xBF";
// Ends without a line feed. The expected rows put one in front of themselves instead, so the
// file's last row has none after it.
const QByteArray header = "\"时间\",\"类型\",\"金额\",\"支出账户\",\"收入账户\",\"分类\",\"备注\"";

// Keeps the messages for the test to read. The anchor is an arbitrary fixed rectangle that must
// arrive unchanged at the sharer.
class FakeScreen : public ExportHost
{
public:
    QStringList messages;
    QRect shareAnchor() const override { return QRect(12, 40, 360, 640); }
    void showTransientMessage(const QString &text) override { messages.append(text); }
};

} // namespace

class TestTransactionExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheWholeFile_data()
    {
        QTest::addColumn<QList<TransactionModel>>("transactions");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no transactions: header only, no line feed") << QList<TransactionModel>{} << bom + header;

        // Covers amounts (100 becomes "100.0", 1e21 becomes "1e+21"), an unknown type that is
        // written as it stands, and times: three decimals normally, six when there are
        // microseconds, and a "Z" for UTC.
        QTest::newRow("every column and type")
            << QList<TransactionModel>{
                   expense(100),
                   TransactionModel({.toAccount = 2, .amount = 12.5, .type = QStringLiteral("income"),
                                     .category = QStringLiteral("工资"), .description = QStringLiteral("八月"),
                                     .time = localTime(4, 18, 0, 5, 250)}),
                   TransactionModel({.fromAccount = 1, .toAccount = 2, .amount = 0.01, .type = QStringLiteral("transfer"),
                                     .time = RecordTime(QDateTime(QDate(2026, 8, 5), QTime(1, 2, 3, 40), Qt::UTC))}),
                   TransactionModel({.fromAccount = 2, .amount = 1e21, .type = QStringLiteral("refund"),
                                     .category = QStringLiteral("其他"), .time = localTime(6, 23, 59, 999)}),
               }
            << bom + header + "\n"
                   "\"2026-08-03T09:05:07.000\",\"支出\",\"100.0\",\"招商银行\",\"\",\"餐饮\",\"\"\n"
                   "\"2026-08-04T18:00:07.005250\",\"收入\",\"12.5\",\"\",\"微信 \"\"零钱\"\"\",\"工资\",\"八月\"\n"
                   "\"2026-08-05T01:02:03.040Z\",\"转账\",\"0.01\",\"招商银行\",\"微信 \"\"零钱\"\"\",\"\",\"\"\n"
                   "\"2026-08-06T23:59:07.999\",\"refund\",\"1e+21\",\"微信 \"\"零钱\"\"\",\"\",\"其他\",\"\"";

        // The line breaks inside the description must survive byte for byte, "\n" as well as
        // "\r\n". Only the quotes change, by being doubled.
        QTest::newRow("quote, comma and line break stay inside one cell")
            << QList<TransactionModel>{TransactionModel({.fromAccount = 1,
                                                         .amount = 1e-7,
                                                         .type = QStringLiteral("expense"),
                                                         .description = QStringLiteral("说\"好\",\n第二行\r\n"),
                                                         .time = localTime(3, 9, 5)})}
            << bom + header +
                "\n"
                "\"2026-08-03T09:05:07.000\",\"支出\",\"1e-7\",\"招商银行\",\"\",\"\",\"说\"\"好\"\",\n第二行\r\n\"";

        // The account of this expense was deleted: its name is not known, so the cell stays
        // empty rather than naming some other account.
        QTest::newRow("deleted account")
            << QList<TransactionModel>{TransactionModel(
                   {.fromAccount = 99, .amount = 5, .type = QStringLiteral("expense"), .time = localTime(3, 9, 5)})}
            << bom + header + "\n\"2026-08-03T09:05:07.000\",\"支出\",\"5.0\",\"\",\"\",\"\",\"\"";
    }

    // Runs one export per table row and checks the file as well as what surrounds it: permissions,
    // silence on the screen and a single share call.
    void writesTheWholeFile()
    {
        QFETCH(QList<TransactionModel>, transactions);
        QFETCH(QByteArray, expected);

        QTemporaryDir dir;
        RecordingSharer sharer;
        ExportService files(sharer, dir.path());
        TransactionExport service(files);
        FakeScreen screen;

        // Runs the event loop until the export coroutine has ended, so the file and the recorded
        // calls are final when the checks below read them.
        QCoro::waitFor(service.exportTransactionsToCsv(&screen, transactions, accounts));

        QCOMPARE(readFile(dir.filePath("transactions_export.csv")), expected);
        // The text function must give the same bytes as the file, byte order mark included; later
        // tests rely on that.
        QCOMPARE(transactionsCsv(transactions, accounts), expected);
#ifndef Q_OS_WIN
        // The whole ledger: for the user alone, like the data it comes from.
        QCOMPARE(QFileInfo(dir.filePath("transactions_export.csv")).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
        QVERIFY(screen.messages.isEmpty());
        QCOMPARE(sharer.calls.size(), 1);
        QCOMPARE(sharer.calls.first().path, dir.path() + "/transactions_export.csv");
        QCOMPARE(sharer.calls.first().text, QStringLiteral("这是我的账单数据导出"));
        QCOMPARE(sharer.calls.first().anchor, QRect(12, 40, 360, 640));
    }

    // The expense names account 1, but with an empty account list the id cannot be resolved, so
    // the cell is empty and the row is still written.
    void noAccountsLeavesAccountCellsEmpty()
    {
        QCOMPARE(transactionsCsv({expense(3)}, {}),
                 bom + header + "\n\"2026-08-03T09:05:07.000\",\"支出\",\"3.0\",\"\",\"\",\"餐饮\",\"\"");
    }

    // The second export is shorter than the first, three rows against one, so rows left over from
    // the old file would make the comparison fail. Both exports are shared.
    void exportingAgainReplacesTheFile()
    {
        QTemporaryDir dir;
        RecordingSharer sharer;
        ExportService files(sharer, dir.path());
        TransactionExport service(files);
        FakeScreen screen;

        QCoro::waitFor(service.exportTransactionsToCsv(&screen, {expense(1), expense(2), expense(3)}, accounts));
        QCoro::waitFor(service.exportTransactionsToCsv(&screen, {expense(4)}, accounts));

        QCOMPARE(readFile(service.exportPath()), transactionsCsv({expense(4)}, accounts));
        QCOMPARE(sharer.calls.size(), 2);
    }

    // A screen that is gone by the time the file is written: the file stays, nothing is shared
    // and no message is shown.
    void closedScreenGetsNoShareAndNoMessage()
    {
        QTemporaryDir dir;
        RecordingSharer sharer;
        ExportService files(sharer, dir.path());
        TransactionExport service(files);

        // The null host stands for the closed screen.
        QCoro::waitFor(service.exportTransactionsToCsv(nullptr, {expense(1)}, accounts));

        QCOMPARE(readFile(service.exportPath()), transactionsCsv({expense(1)}, accounts));
        QVERIFY(sharer.calls.isEmpty());
    }

    // A leading '^' in the expected message is not part of the text: it asks for a match of the
    // beginning only, as the rest is not fixed here.
    void failuresAreShownOnTheScreen_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<std::optional<QString>>("shareFailure");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<int>("expectedShares");

        QTest::newRow("share facility fails")
            << true << std::optional<QString>("无法打开文件所在的文件夹") << "导出失败: 无法打开文件所在的文件夹" << 1;
        QTest::newRow("folder cannot be written") << false << std::optional<QString>() << "^导出失败: 无法写入 " << 0;
    }

    void failuresAreShownOnTheScreen()
    {
        QFETCH(bool, writable);
        QFETCH(std::optional<QString>, shareFailure);
        QFETCH(QString, expectedMessage);
        QFETCH(int, expectedShares);

        QTemporaryDir dir;
        RecordingSharer sharer;
        sharer.failure = shareFailure;
        // Nothing creates "missing/folder", so the write fails there before the sharer is reached.
        ExportService files(sharer, writable ? dir.path() : dir.filePath("missing/folder"));
        TransactionExport service(files);
        FakeScreen screen;

        QCoro::waitFor(service.exportTransactionsToCsv(&screen, {expense(1)}, accounts));

        QCOMPARE(screen.messages.size(), 1);
        if (expectedMessage.startsWith(u'^'))
            QVERIFY2(screen.messages.first().startsWith(expectedMessage.mid(1)), qPrintable(screen.messages.first()));
        else
            QCOMPARE(screen.messages.first(), expectedMessage);
        // A failing share still counts as one call, because the sharer was asked; a failed write
        // must not lead to a call at all.
        QCOMPARE(sharer.calls.size(), expectedShares);
        // A file written before the failure stays.
        QCOMPARE(QFile::exists(service.exportPath()), writable);
    }
};

QTEST_GUILESS_MAIN(TestTransactionExport)
#include "tst_transaction_export.moc"
