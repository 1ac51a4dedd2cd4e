/*
 * Tries the small parsing steps behind the import one by one, from single cells up to a whole bank
 * row. Times, amounts, ids and trade statuses are each passed as text to one function, and refused
 * input is expected as an empty result. Bank columns are then guessed from header names, and a row
 * is read through a given mapping. The mapping is written as JSON throughout, with a zero-based
 * column index for each role.
 */
#include "features/import/parsing/bill_values.h"
#include "features/import/parsing/csv_bill.h"
#include "features/import/parsing/trade_status.h"

#include "core/errors/app_error.h"

#include <QJsonDocument>
#include <QTest>

// Lets an optional double be the type of a test data column, whose values pass through the Qt
// meta-type system.
Q_DECLARE_METATYPE(std::optional<double>)

class TestBillValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spreadsheet");
        QTest::addColumn<QString>("expected"); // ISO text of the local time, empty: refused

        QTest::newRow("payment apps") << QStringLiteral("2026-03-01 09:05:07") << false
                                      << QStringLiteral("2026-03-01T09:05:07.000");
        // With the year first, one-digit months, days and hours are accepted, and missing seconds
        // become 00.
        QTest::newRow("slashes, no padding, no seconds")
            << QStringLiteral("2026/3/1 9:05") << false << QStringLiteral("2026-03-01T09:05:00.000");
        QTest::newRow("date only, points")
            << QStringLiteral("2026.03.01") << false << QStringLiteral("2026-03-01T00:00:00.000");
        QTest::newRow("Chinese date") << QStringLiteral("2026年3月1日 09:05") << false
                                      << QStringLiteral("2026-03-01T09:05:00.000");
        QTest::newRow("compact date") << QStringLiteral("20260301") << false
                                      << QStringLiteral("2026-03-01T00:00:00.000");
        QTest::newRow("compact date and time")
            << QStringLiteral("20260301 090507") << false << QStringLiteral("2026-03-01T09:05:07.000");
        // The trailing Z marks UTC. 01:05:07 turns into 09:05:07, so the expected text holds only
        // for a local time eight hours ahead of UTC.
        QTest::newRow("our export, UTC") << QStringLiteral("2026-03-01T01:05:07.000Z") << false
                                         << QStringLiteral("2026-03-01T09:05:07.000");
        // The ISO text has three decimals when the microseconds end in 000, and six when they
        // carry more, as in .000123.
        QTest::newRow("our export, microseconds")
            << QStringLiteral("2026-03-01T09:05:07.000123") << false << QStringLiteral("2026-03-01T09:05:07.000123");
        // Spreadsheets count days from 30 December 1899. Day 46082 is 1 March 2026, and the
        // fraction .5 is half a day, so noon.
        QTest::newRow("spreadsheet day number")
            << QStringLiteral("46082.5") << true << QStringLiteral("2026-03-01T12:00:00.000");
        // The same text is refused without the spreadsheet flag, because in a text file a bare
        // number is more likely a misplaced value than a date.
        QTest::newRow("day number outside a sheet") << QStringLiteral("46082.5") << false << QString();
        QTest::newRow("no 30 February") << QStringLiteral("2026-02-30 10:00:00") << false << QString();
        QTest::newRow("no hour 24") << QStringLiteral("2026-03-01 24:00:00") << false << QString();
        // This could be 1 March or 3 January. It is refused, since a wrong guess would book the
        // trade on another day unnoticed.
        QTest::newRow("day first is ambiguous") << QStringLiteral("01/03/2026") << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void readsTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, spreadsheet);
        QFETCH(QString, expected);

        const std::optional<RecordTime> time = BillValues::parseTime(text, spreadsheet);
        // A refused time is turned into an empty string, so one text column can express both
        // outcomes.
        QCOMPARE(time ? time->toIsoText() : QString(), expected);
    }

    void readsAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");

        QTest::newRow("plain") << QStringLiteral("12.50") << std::optional(12.5);
        QTest::newRow("thousands") << QStringLiteral("1,234,567.89") << std::optional(1234567.89);
        QTest::newRow("yen and thousands") << QStringLiteral("¥5,000") << std::optional(5000.0);
        // The minus may come after the currency sign, so the sign cannot be looked for at the
        // first character only.
        QTest::newRow("full-width yen, minus") << QStringLiteral("￥-5.00") << std::optional(-5.0);
        // Parentheses are the accounting way to write a negative number: (1,200.00) is -1200. The
        // full-width pair in the next case means the same.
        QTest::newRow("parentheses") << QStringLiteral("(1,200.00)") << std::optional(-1200.0);
        QTest::newRow("full-width parentheses") << QStringLiteral("（3.5）") << std::optional(-3.5);
        QTest::newRow("trailing minus") << QStringLiteral("35.00-") << std::optional(-35.0);
        QTest::newRow("plus") << QStringLiteral("+8") << std::optional(8.0);
        QTest::newRow("blanks and 元") << QStringLiteral(" 5 元 ") << std::optional(5.0);
        QTest::newRow("exponent of our export") << QStringLiteral("1e-7") << std::optional(1e-7);
        // A comma is accepted only where it groups thousands. Dropping it would give 1234 and
        // reading it as a decimal point 12.34, so the text is refused.
        QTest::newRow("comma that groups nothing") << QStringLiteral("12,34") << std::optional<double>();
        QTest::newRow("two points") << QStringLiteral("1.2.3") << std::optional<double>();
        QTest::newRow("two signs") << QStringLiteral("--5") << std::optional<double>();
        // The parentheses negate and so does the minus inside them, which makes -(-5) = 5.
        QTest::newRow("minus in parentheses twice") << QStringLiteral("(-5)") << std::optional(5.0);
        // Text that a number parser may accept as infinite is still no amount. The next case
        // overflows instead: 1e999 is beyond the largest double, about 1.8e308, and is refused as
        // well.
        QTest::newRow("infinity") << QStringLiteral("inf") << std::optional<double>();
        QTest::newRow("beyond a double") << QStringLiteral("1e999") << std::optional<double>();
        QTest::newRow("words") << QStringLiteral("十二") << std::optional<double>();
        QTest::newRow("empty") << QString() << std::optional<double>();
    }

    void readsAmounts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        // The optionals are compared exactly, without tolerance. No value differs from 0, so an
        // unreadable amount cannot pass for a zero one.
        QCOMPARE(BillValues::parseAmount(text), expected);
    }

    void cleansIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // The id has 28 digits, more than a 64-bit integer holds, so it has to remain text from
        // start to end.
        QTest::newRow("trailing tab") << QStringLiteral("2026032822001400001111111111\t")
                                      << QStringLiteral("2026032822001400001111111111");
        // Writing ="..." keeps a spreadsheet from turning a long number into a rounded one. Both
        // the equals sign and the quotes must go.
        QTest::newRow("spreadsheet formula")
            << QStringLiteral("=\"2026032822001400001111111111\"") << QStringLiteral("2026032822001400001111111111");
        QTest::newRow("leading equals") << QStringLiteral("=4200000001") << QStringLiteral("4200000001");
        // A lone slash marks an absent value and yields an empty id.
        QTest::newRow("none") << QStringLiteral("/") << QString();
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

        // These statuses mean that the money did not move or came back in full, so the row is not
        // booked.
        for (const QString &status :
             {QStringLiteral("交易关闭"), QStringLiteral("已关闭"), QStringLiteral("退款成功"),
              QStringLiteral("已全额退款"), QStringLiteral("对方已退还"), QStringLiteral("已退款")})
            QTest::newRow(qPrintable(status)) << status << true;
        // These are booked. 已退款(￥5.00) contains 已退款 but names a partial amount, and 还款成功 differs
        // from 退款成功 by one character, so a loose search for the refund words would drop real
        // trades. An empty status counts as booked too.
        for (const QString &status :
             {QStringLiteral("交易成功"), QStringLiteral("支付成功"), QStringLiteral("已存入零钱"),
              QStringLiteral("已退款(￥5.00)"), QStringLiteral("还款成功"), QString()})
            QTest::newRow(qPrintable(status.isEmpty() ? QStringLiteral("(empty)") : status)) << status << false;
    }

    void tellsTradesThatDidNotStand()
    {
        QFETCH(QString, status);
        QFETCH(bool, skipped);
        // Only the presence of a reason is checked here, not its wording.
        QCOMPARE(unbookedTradeStatus(status).has_value(), skipped);
    }

    // The first guess of a bank's columns from its header names.
    void guessesColumns_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("mapping"); // the mapping's stored form

        // QJsonObject keeps its keys sorted, so the expected text lists them alphabetically and
        // not in column order. Roles without a column are left out.
        QTest::newRow("one amount") << QStringList{QStringLiteral("记账日期"), QStringLiteral("交易金额"),
                                                   QStringLiteral("摘要"), QStringLiteral("对方户名")}
                                    << QStringLiteral(R"({"amount":1,"counterparty":3,"date":0,"note":2})");
        // 交易时间 becomes the time because 交易日期 already supplies the date; in the next case it stands
        // alone and becomes the date. The balance in column 4 gets no role, as it is not the
        // amount of the trade.
        QTest::newRow("out and in, date and time apart")
            << QStringList{QStringLiteral("交易日期"), QStringLiteral("交易时间"), QStringLiteral("收入金额"),
                           QStringLiteral("支出金额"), QStringLiteral("余额"),     QStringLiteral("交易摘要"),
                           QStringLiteral("对方户名")}
            << QStringLiteral(R"({"counterparty":6,"credit":2,"date":0,"debit":3,"note":5,"time":1})");
        QTest::newRow("date and time in one column, direction column")
            << QStringList{QStringLiteral("交易时间"), QStringLiteral("收/支"), QStringLiteral("金额(元)"),
                           QStringLiteral("备注")}
            << QStringLiteral(R"({"amount":2,"date":0,"note":3,"type":1})");
        // 对方账号 in column 3 belongs to the other party and stays unmapped. The account is 卡号 in
        // column 4, which later names the payment method.
        QTest::newRow("debit and credit, other side's account is no account")
            << QStringList{QStringLiteral("Date"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                           QStringLiteral("对方账号"), QStringLiteral("卡号")}
            << QStringLiteral(R"({"account":4,"credit":2,"date":0,"debit":1})");
        // Out and in columns are used only together. Here 支出 has no partner, so the amount in
        // column 1 is mapped and column 2 is ignored.
        QTest::newRow("a lone out column beside an amount is no pair")
            << QStringList{QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("支出")}
            << QStringLiteral(R"({"amount":1,"date":0})");
        QTest::newRow("nothing known") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("{}");
    }

    void guessesColumns()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, mapping);

        const ColumnMapping guessed = ColumnMapping::guess(header);
        QCOMPARE(QString::fromUtf8(QJsonDocument(guessed.toJson()).toJson(QJsonDocument::Compact)), mapping);
        // The stored form must give back an equal mapping, so saving and loading a choice of
        // columns loses nothing.
        QCOMPARE(ColumnMapping::fromJson(guessed.toJson()), guessed);
    }

    // How a bank row reads through a mapping: which column decides the direction.
    void readsARowThroughTheMapping_data()
    {
        QTest::addColumn<QJsonObject>("mapping");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("expected"); // "type amount method", or the error

        const QJsonObject signedAmount{{QStringLiteral("date"), 0}, {QStringLiteral("amount"), 1}};
        const QJsonObject withType{
            {QStringLiteral("date"), 0}, {QStringLiteral("amount"), 1}, {QStringLiteral("type"), 2}};
        // In this mapping the filled column gives the direction, and there is no amount role.
        const QJsonObject pair{
            {QStringLiteral("date"), 0}, {QStringLiteral("debit"), 1}, {QStringLiteral("credit"), 2}};
        const QJsonObject withAccount{
            {QStringLiteral("date"), 0}, {QStringLiteral("amount"), 1}, {QStringLiteral("account"), 2}};

        // The sign is spent on the type and the amount is kept as a magnitude: -12.00 becomes an
        // expense of 12.
        QTest::newRow("minus is an expense")
            << signedAmount << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-12.00")}
            << QStringLiteral("expense 12 银行账单");
        QTest::newRow("plus is an income")
            << signedAmount << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("12.00")}
            << QStringLiteral("income 12 银行账单");
        QTest::newRow("type column wins over the sign")
            << withType << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("12.00"), QStringLiteral("支出")}
            << QStringLiteral("expense 12 银行账单");
        QTest::newRow("借 is money going out")
            << withType << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-12.00"), QStringLiteral("借")}
            << QStringLiteral("expense 12 银行账单");
        // The minus alone would make this an expense, so the case shows that the type word wins in
        // this direction too.
        QTest::newRow("CR is money coming in")
            << withType << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-12.00"), QStringLiteral("CR")}
            << QStringLiteral("income 12 银行账单");
        QTest::newRow("unknown type word: the sign decides")
            << withType << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-12.00"), QStringLiteral("其他")}
            << QStringLiteral("expense 12 银行账单");
        QTest::newRow("out column") << pair
                                    << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("12.00"),
                                                   QStringLiteral("")}
                                    << QStringLiteral("expense 12 银行账单");
        QTest::newRow("in column") << pair
                                   << QStringList{QStringLiteral("2026-03-01"), QStringLiteral(""),
                                                  QStringLiteral("12.00")}
                                   << QStringLiteral("income 12 银行账单");
        // The 0.00 on the other side counts as empty, so this is no conflict. The minus is
        // dropped, as the column already says that the money went out.
        QTest::newRow("out column written negative")
            << pair << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-12.00"), QStringLiteral("0.00")}
            << QStringLiteral("expense 12 银行账单");
        QTest::newRow("account column names the method")
            << withAccount
            << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("-1"), QStringLiteral("6225 1234")}
            << QStringLiteral("expense 1 6225 1234");
        // An empty cell is an error and not a zero, which keeps a row with a missing amount from
        // being booked as nothing.
        QTest::newRow("empty amount") << signedAmount << QStringList{QStringLiteral("2026-03-01"), QStringLiteral("")}
                                      << QStringLiteral("第 7 行：金额“”无法识别");
        QTest::newRow("date that does not read")
            << signedAmount << QStringList{QStringLiteral("yesterday"), QStringLiteral("1")}
            << QStringLiteral("第 7 行：日期“yesterday”无法识别");
    }

    void readsARowThroughTheMapping()
    {
        QFETCH(QJsonObject, mapping);
        QFETCH(QStringList, cells);
        QFETCH(QString, expected);

        try {
            // The 7 is an arbitrary line number that must reappear in a reported problem.
            const BillRow row = CsvBill::readRow(SourceRecord{7, cells}, ColumnMapping::fromJson(mapping), false);
            QCOMPARE(QStringLiteral("%1 %2 %3").arg(row.type).arg(row.amount).arg(row.method), expected);
        } catch (const BillProblem &problem) {
            // Both outcomes are compared with the same column, so a row that throws when it should
            // be read, or the reverse, fails with the actual text shown. The problem holds line
            // and reason apart and knows no file name.
            QCOMPARE(QStringLiteral("第 %1 行：%2").arg(problem.line).arg(problem.reason), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestBillValues)
#include "tst_bill_values.moc"
