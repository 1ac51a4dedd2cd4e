#include "features/import/parsing/bill_values.h"
#include "features/import/parsing/csv_bill.h"
#include "features/import/parsing/trade_status.h"

#include "core/errors/app_error.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<double>)

class TestBillValues : public QObject
{
    Q_OBJECT

private slots:
    void readsTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spreadsheet");
        QTest::addColumn<QString>("expected"); // ISO text of the local time, empty: refused

        QTest::newRow("payment apps") << u"2026-03-01 09:05:07"_s << false << u"2026-03-01T09:05:07.000"_s;
        QTest::newRow("slashes, no padding, no seconds") << u"2026/3/1 9:05"_s << false << u"2026-03-01T09:05:00.000"_s;
        QTest::newRow("date only, points") << u"2026.03.01"_s << false << u"2026-03-01T00:00:00.000"_s;
        QTest::newRow("Chinese date") << u"2026年3月1日 09:05"_s << false << u"2026-03-01T09:05:00.000"_s;
        QTest::newRow("compact date") << u"20260301"_s << false << u"2026-03-01T00:00:00.000"_s;
        QTest::newRow("compact date and time") << u"20260301 090507"_s << false << u"2026-03-01T09:05:07.000"_s;
        QTest::newRow("our export, UTC") << u"2026-03-01T01:05:07.000Z"_s << false << u"2026-03-01T09:05:07.000"_s;
        QTest::newRow("our export, microseconds") << u"2026-03-01T09:05:07.000123"_s << false
                                                  << u"2026-03-01T09:05:07.000123"_s;
        QTest::newRow("spreadsheet day number") << u"46082.5"_s << true << u"2026-03-01T12:00:00.000"_s;
        QTest::newRow("day number outside a sheet") << u"46082.5"_s << false << QString();
        QTest::newRow("no 30 February") << u"2026-02-30 10:00:00"_s << false << QString();
        QTest::newRow("no hour 24") << u"2026-03-01 24:00:00"_s << false << QString();
        QTest::newRow("day first is ambiguous") << u"01/03/2026"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void readsTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, spreadsheet);
        QFETCH(QString, expected);

        const std::optional<RecordTime> time = BillValues::parseTime(text, spreadsheet);
        QCOMPARE(time ? time->toIsoText() : QString(), expected);
    }

    void readsAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");

        QTest::newRow("plain") << u"12.50"_s << std::optional(12.5);
        QTest::newRow("thousands") << u"1,234,567.89"_s << std::optional(1234567.89);
        QTest::newRow("yen and thousands") << u"¥5,000"_s << std::optional(5000.0);
        QTest::newRow("full-width yen, minus") << u"￥-5.00"_s << std::optional(-5.0);
        QTest::newRow("parentheses") << u"(1,200.00)"_s << std::optional(-1200.0);
        QTest::newRow("full-width parentheses") << u"（3.5）"_s << std::optional(-3.5);
        QTest::newRow("trailing minus") << u"35.00-"_s << std::optional(-35.0);
        QTest::newRow("plus") << u"+8"_s << std::optional(8.0);
        QTest::newRow("blanks and 元") << u" 5 元 "_s << std::optional(5.0);
        QTest::newRow("exponent of our export") << u"1e-7"_s << std::optional(1e-7);
        QTest::newRow("comma that groups nothing") << u"12,34"_s << std::optional<double>();
        QTest::newRow("two points") << u"1.2.3"_s << std::optional<double>();
        QTest::newRow("two signs") << u"--5"_s << std::optional<double>();
        QTest::newRow("minus in parentheses twice") << u"(-5)"_s << std::optional(5.0);
        QTest::newRow("infinity") << u"inf"_s << std::optional<double>();
        QTest::newRow("beyond a double") << u"1e999"_s << std::optional<double>();
        QTest::newRow("words") << u"十二"_s << std::optional<double>();
        QTest::newRow("empty") << QString() << std::optional<double>();
    }

    void readsAmounts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(BillValues::parseAmount(text), expected);
    }

    void cleansIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("trailing tab") << u"2026032822001400001111111111\t"_s << u"2026032822001400001111111111"_s;
        QTest::newRow("spreadsheet formula") << u"=\"2026032822001400001111111111\""_s << u"2026032822001400001111111111"_s;
        QTest::newRow("leading equals") << u"=4200000001"_s << u"4200000001"_s;
        QTest::newRow("none") << u"/"_s << QString();
    }

    void cleansIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BillValues::cleanId(text), expected);
    }

    void tellsTradesThatDidNotStand_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("skipped");

        for (const QString &status : {u"交易关闭"_s, u"已关闭"_s, u"退款成功"_s, u"已全额退款"_s, u"对方已退还"_s, u"已退款"_s})
            QTest::newRow(qPrintable(status)) << status << true;
        for (const QString &status : {u"交易成功"_s, u"支付成功"_s, u"已存入零钱"_s, u"已退款(￥5.00)"_s, u"还款成功"_s, QString()})
            QTest::newRow(qPrintable(status.isEmpty() ? u"(empty)"_s : status)) << status << false;
    }

    void tellsTradesThatDidNotStand()
    {
        QFETCH(QString, status);
        QFETCH(bool, skipped);
        QCOMPARE(unbookedTradeStatus(status).has_value(), skipped);
    }

    // The first guess of a bank's columns from its header names.
    void guessesColumns_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("mapping"); // the mapping's stored form

        QTest::newRow("one amount") << QStringList{u"记账日期"_s, u"交易金额"_s, u"摘要"_s, u"对方户名"_s}
                                    << uR"({"amount":1,"counterparty":3,"date":0,"note":2})"_s;
        QTest::newRow("out and in, date and time apart")
            << QStringList{u"交易日期"_s, u"交易时间"_s, u"收入金额"_s, u"支出金额"_s, u"余额"_s, u"交易摘要"_s, u"对方户名"_s}
            << uR"({"counterparty":6,"credit":2,"date":0,"debit":3,"note":5,"time":1})"_s;
        QTest::newRow("date and time in one column, direction column")
            << QStringList{u"交易时间"_s, u"收/支"_s, u"金额(元)"_s, u"备注"_s}
            << uR"({"amount":2,"date":0,"note":3,"type":1})"_s;
        QTest::newRow("debit and credit, other side's account is no account")
            << QStringList{u"Date"_s, u"Debit"_s, u"Credit"_s, u"对方账号"_s, u"卡号"_s}
            << uR"({"account":4,"credit":2,"date":0,"debit":1})"_s;
        QTest::newRow("a lone out column beside an amount is no pair")
            << QStringList{u"日期"_s, u"金额"_s, u"支出"_s} << uR"({"amount":1,"date":0})"_s;
        QTest::newRow("nothing known") << QStringList{u"a"_s, u"b"_s} << u"{}"_s;
    }

    void guessesColumns()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, mapping);

        const ColumnMapping guessed = ColumnMapping::guess(header);
        QCOMPARE(QString::fromUtf8(QJsonDocument(guessed.toJson()).toJson(QJsonDocument::Compact)), mapping);
        QCOMPARE(ColumnMapping::fromJson(guessed.toJson()), guessed);
    }

    // How a bank row reads through a mapping: which column decides the direction.
    void readsARowThroughTheMapping_data()
    {
        QTest::addColumn<QJsonObject>("mapping");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("expected"); // "type amount method", or the error

        const QJsonObject signedAmount{{u"date"_s, 0}, {u"amount"_s, 1}};
        const QJsonObject withType{{u"date"_s, 0}, {u"amount"_s, 1}, {u"type"_s, 2}};
        const QJsonObject pair{{u"date"_s, 0}, {u"debit"_s, 1}, {u"credit"_s, 2}};
        const QJsonObject withAccount{{u"date"_s, 0}, {u"amount"_s, 1}, {u"account"_s, 2}};

        QTest::newRow("minus is an expense") << signedAmount << QStringList{u"2026-03-01"_s, u"-12.00"_s} << u"expense 12 银行账单"_s;
        QTest::newRow("plus is an income") << signedAmount << QStringList{u"2026-03-01"_s, u"12.00"_s} << u"income 12 银行账单"_s;
        QTest::newRow("type column wins over the sign") << withType << QStringList{u"2026-03-01"_s, u"12.00"_s, u"支出"_s}
                                                        << u"expense 12 银行账单"_s;
        QTest::newRow("借 is money going out") << withType << QStringList{u"2026-03-01"_s, u"-12.00"_s, u"借"_s}
                                               << u"expense 12 银行账单"_s;
        QTest::newRow("CR is money coming in") << withType << QStringList{u"2026-03-01"_s, u"-12.00"_s, u"CR"_s}
                                               << u"income 12 银行账单"_s;
        QTest::newRow("unknown type word: the sign decides")
            << withType << QStringList{u"2026-03-01"_s, u"-12.00"_s, u"其他"_s} << u"expense 12 银行账单"_s;
        QTest::newRow("out column") << pair << QStringList{u"2026-03-01"_s, u"12.00"_s, u""_s} << u"expense 12 银行账单"_s;
        QTest::newRow("in column") << pair << QStringList{u"2026-03-01"_s, u""_s, u"12.00"_s} << u"income 12 银行账单"_s;
        QTest::newRow("out column written negative") << pair << QStringList{u"2026-03-01"_s, u"-12.00"_s, u"0.00"_s}
                                                     << u"expense 12 银行账单"_s;
        QTest::newRow("account column names the method") << withAccount << QStringList{u"2026-03-01"_s, u"-1"_s, u"6225 1234"_s}
                                                         << u"expense 1 6225 1234"_s;
        QTest::newRow("empty amount") << signedAmount << QStringList{u"2026-03-01"_s, u""_s} << u"第 7 行：金额“”无法识别"_s;
        QTest::newRow("date that does not read") << signedAmount << QStringList{u"yesterday"_s, u"1"_s}
                                                 << u"第 7 行：日期“yesterday”无法识别"_s;
    }

    void readsARowThroughTheMapping()
    {
        QFETCH(QJsonObject, mapping);
        QFETCH(QStringList, cells);
        QFETCH(QString, expected);

        try {
            const BillRow row = CsvBill::readRow(SourceRecord{7, cells}, ColumnMapping::fromJson(mapping), false);
            QCOMPARE(u"%1 %2 %3"_s.arg(row.type).arg(row.amount).arg(row.method), expected);
        } catch (const BillProblem &problem) {
            QCOMPARE(u"第 %1 行：%2"_s.arg(problem.line).arg(problem.reason), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestBillValues)
#include "tst_bill_values.moc"
