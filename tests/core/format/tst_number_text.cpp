/*
 * Checks how doubles become text and whole cents: fixed decimals, money with a currency prefix,
 * cents as an integer, and the shortest text that reads back as the same double. Most tests walk a
 * table of hand-picked values near rounding limits. The cents test and the sweep after it also tie
 * the functions to each other, since an amount's cents must match its shown text. Two rules run
 * through the rounding tables: the exact binary value of the double decides, not its decimal
 * spelling, and an exact half goes away from zero.
 */
#include "core/format/money_text.h"
#include "core/format/number_text.h"

#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

// The sweep in centsAgreeWithTheText has no _data partner and runs once; the other tests run once
// per table row.
class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesFixedDecimals_data();
    void writesFixedDecimals();
    void writesMoney_data();
    void writesMoney();
    void roundsToCents_data();
    void roundsToCents();
    void centsAgreeWithTheText();
    void writesShortestRoundTripText_data();
    void writesShortestRoundTripText();
};

void TestNumberText::writesFixedDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    const double infinity = std::numeric_limits<double>::infinity();
    // A plain string literal is stored as a QString by QTest's stream operator, so it fits the
    // QString column.
    QTest::newRow("pads") << 12.5 << 2 << "12.50";
    QTest::newRow("zero") << 0.0 << 2 << "0.00";
    QTest::newRow("negative") << -12.5 << 2 << "-12.50";
    // The minus must go when only zeros are left, or a balance could show as -0.00.
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
    QTest::newRow("tiny negative, no decimals") << -0.4 << 0 << "0";
    // As a double, 0.005 lies slightly above the half, so this rounds away from zero without being
    // a tie.
    QTest::newRow("negative that rounds away") << -0.005 << 2 << "-0.01";
    // 0.125 is 1/8 and exact in binary, so this is a true tie.
    QTest::newRow("exact half rounds up") << 0.125 << 2 << "0.13";
    QTest::newRow("exact negative half rounds down") << -0.125 << 2 << "-0.13";
    // Rounding half to even would give 2 here, and 12.2 in the next row.
    QTest::newRow("exact half, whole") << 2.5 << 0 << "3";
    QTest::newRow("exact half, percent") << 12.25 << 1 << "12.3";
    QTest::newRow("just below half stays") << 1.005 << 2 << "1.00"; // 1.005 is 1.00499999… in binary
    QTest::newRow("one third percent") << 100.0 / 3 << 1 << "33.3";
    QTest::newRow("no grouping") << 1234567.891 << 2 << "1234567.89";
    QTest::newRow("carry into integer") << 9.999 << 2 << "10.00";
    QTest::newRow("huge stays positional") << 1e21 << 2 << "1000000000000000000000.00";
    // The expected text comes from Qt because the number has 309 digits before the point.
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << 20
                                    << QString::number(std::numeric_limits<double>::max(), 'f', 20);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2 << "NaN";
    QTest::newRow("infinity") << infinity << 2 << "Infinity";
    // One decimal is asked for, yet none is added: non-finite values ignore the number of
    // decimals.
    QTest::newRow("negative infinity") << -infinity << 1 << "-Infinity";
}

void TestNumberText::writesFixedDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(fixedText(value, decimals), expected);
}

void TestNumberText::writesMoney_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<MoneyPrefix>("prefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no prefix") << 250.5 << MoneyPrefix::None << "250.50";
    // The minus stands between the currency sign and the digits, not in front of both.
    QTest::newRow("full-width, minus after sign")
        << -12.5 << MoneyPrefix::FullWidthYen << QString::fromUtf8("￥-12.50");
    QTest::newRow("yen and blank") << 3.0 << MoneyPrefix::YenAndBlank << QString::fromUtf8("¥ 3.00");
    QTest::newRow("yen and blank, negative") << -0.5 << MoneyPrefix::YenAndBlank << QString::fromUtf8("¥ -0.50");
    // The sum is 0.30000000000000004 as a double; the extra digits must not show.
    QTest::newRow("rounding residue") << 0.1 + 0.2 << MoneyPrefix::FullWidthYen << QString::fromUtf8("￥0.30");
}

void TestNumberText::writesMoney()
{
    QFETCH(double, amount);
    QFETCH(MoneyPrefix, prefix);
    QFETCH(QString, expected);
    QCOMPARE(moneyText(amount, prefix), expected);
}

void TestNumberText::roundsToCents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("half a cent, just above as a double") << 0.005 << qint64(1);
    // Mirrors the row above: the sign must not change the size of the result.
    QTest::newRow("negative half a cent") << -0.005 << qint64(-1);
    QTest::newRow("below half a cent") << 0.0049 << qint64(0);
    QTest::newRow("negative below half a cent: no minus zero") << -0.004 << qint64(0);
    QTest::newRow("exact binary half rounds away from zero") << 0.125 << qint64(13);
    QTest::newRow("negative exact binary half") << -0.125 << qint64(-13);
    // 1.115 and 2.675 lie just below their half cent as doubles, yet times 100 computes to
    // exactly 111.5 and 267.5.
    QTest::newRow("1.115 is below the half cent") << 1.115 << qint64(111);
    // Multiplying by 100 and rounding would give 268, because the product comes out as exactly
    // 267.5.
    QTest::newRow("2.675 is below the half cent") << 2.675 << qint64(267);
    QTest::newRow("1.005 is below the half cent") << 1.005 << qint64(100);
    QTest::newRow("-12.345 is beyond the half cent") << -12.345 << qint64(-1235);
    QTest::newRow("sum residue") << 0.1 + 0.2 << qint64(30);
    QTest::newRow("ten million") << 1e7 << qint64(1'000'000'000);
    // Doubles near ten million are 2^-29 apart, and the sum lands just above the half cent, so it
    // rounds up.
    QTest::newRow("ten million and a half cent") << 1e7 + 0.005 << qint64(1'000'000'001);
    QTest::newRow("negative ten million and a cent") << -(1e7 + 0.01) << qint64(-1'000'000'001);
    // 0.015625 is 1/64, the distance between neighbouring doubles at this size. The amount holds
    // 1.5625 cents beyond the round sum, which makes 2. Above 2^52 a double has no room for a
    // fraction, so a product in cents can no longer show which side of the half it was on.
    QTest::newRow("beyond 2^52 cents: the text decides") << 9e13 + 0.015625 << qint64(9'000'000'000'000'002);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    // Infinity gives 0 like NaN, whereas a finite amount that is too large stops at the largest
    // qint64.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
    QTest::newRow("too large for qint64 cents saturates") << 1e300 << std::numeric_limits<qint64>::max();
}

void TestNumberText::roundsToCents()
{
    QFETCH(double, amount);
    QFETCH(qint64, cents);
    QCOMPARE(centsOf(amount), cents);
    // Leaves out NaN, infinity and 1e300, whose cents stand for no matching amount. Below 1e15
    // yuan there are fewer than 1e17 cents, far inside the range of qint64.
    if (std::isfinite(amount) && std::abs(amount) < 1e15) {
        // QCOMPARE lets doubles differ by a tiny relative amount; the text comparison after it is
        // exact.
        QCOMPARE(roundedToCents(amount), yuanOf(cents));
        QCOMPARE(moneyText(amount), fixedText(yuanOf(cents), 2));
    }
}

// Every amount of a tenth of a cent up to ±200 yuan, and amounts near the halves of large
// ones: the cents are what the text shows, and reading them back gives the same text.
void TestNumberText::centsAgreeWithTheText()
{
    // Without a prefix the text has exactly two decimals, so dropping the point leaves the cents:
    // "-12.35" becomes -1235.
    const auto check = [](double amount) {
        const QString shown = moneyText(amount);
        QString digits = shown;
        digits.remove(QLatin1Char('.'));
        return centsOf(amount) == digits.toLongLong() && fixedText(roundedToCents(amount), 2) == shown;
    };
    // Counting in whole thousandths keeps errors from adding up over the 400,001 steps; 1005 /
    // 1000.0 is the same double as 1.005.
    for (int thousandths = -200'000; thousandths <= 200'000; ++thousandths) {
        const double amount = thousandths / 1000.0;
        // QFAIL returns from the function it stands in, so the lambda only reports true or false
        // and the failure is raised here.
        if (!check(amount))
            QFAIL(qPrintable(QStringLiteral("%1 gives %2 cents").arg(moneyText(amount)).arg(centsOf(amount))));
    }
    // Even 4e13 yuan, or 4e15 cents, stays below 2^52.
    for (double base : {1e7, 123456789.0, 4e13}) {
        // Steps of a quarter cent hit the halves as well as points between them. The small error
        // the additions build up does no harm, since the check expects no fixed number.
        for (double step = -0.02; step <= 0.02; step += 0.0025) {
            const double amount = base + step;
            if (!check(amount) || !check(-amount))
                QFAIL(qPrintable(QStringLiteral("%1 gives %2 cents").arg(moneyText(amount)).arg(centsOf(amount))));
        }
    }
}

void TestNumberText::writesShortestRoundTripText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Differs from the column before it only for whole numbers written without an exponent.
    QTest::addColumn<QString>("withoutPointZero");

    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("whole") << 100.0 << "100.0"
                           << "100";
    QTest::newRow("fraction") << 12.5 << "12.5"
                              << "12.5";
    QTest::newRow("cents") << 0.01 << "0.01"
                           << "0.01";
    QTest::newRow("zero") << 0.0 << "0.0"
                          << "0";
    // The sign of zero is kept here, unlike in fixedText, because the text must read back as the
    // same double.
    QTest::newRow("negative zero") << -0.0 << "-0.0"
                                   << "-0";
    QTest::newRow("negative") << -3000.0 << "-3000.0"
                              << "-3000";
    // All 17 digits are needed; a shorter text would read back as a neighbouring double.
    QTest::newRow("float residue") << 0.1 + 0.2 << "0.30000000000000004"
                                   << "0.30000000000000004";
    QTest::newRow("below 1e21 positional") << 1e20 << "100000000000000000000.0"
                                           << "100000000000000000000";
    // The exponent form starts at 1e21 and gets no ".0", so both columns agree.
    QTest::newRow("1e21 exponent") << 1e21 << "1e+21"
                                   << "1e+21";
    QTest::newRow("negative 1e21") << -1e21 << "-1e+21"
                                   << "-1e+21";
    QTest::newRow("mantissa digits") << 1.2345e25 << "1.2345e+25"
                                     << "1.2345e+25";
    QTest::newRow("1e-6 positional") << 1e-6 << "0.000001"
                                     << "0.000001";
    // Small numbers switch to an exponent between 1e-6 and 1e-7, and the exponent is not padded to
    // two digits.
    QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7"
                                   << "1e-7";
    QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-7"
                            << "1.5e-7";
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992.0"
                          << "9007199254740992";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308"
                             << "1.7976931348623157e+308";
    // The exact value is about 4.94e-324, but the single digit 5 is enough to find it again.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "5e-324"
                                        << "5e-324";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN"
                         << "NaN";
    QTest::newRow("infinity") << infinity << "Infinity"
                              << "Infinity";
    QTest::newRow("negative infinity") << -infinity << "-Infinity"
                                       << "-Infinity";
}

void TestNumberText::writesShortestRoundTripText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(QString, withoutPointZero);

    QCOMPARE(shortestNumberText(value), expected);
    QCOMPARE(shortestNumberTextWithoutPointZero(value), withoutPointZero);
    if (std::isfinite(value)) {
        bool ok = false;
        // Reading the expected text is as good as reading the output, since the first comparison
        // has shown them equal.
        const double reread = expected.toDouble(&ok);
        QVERIFY(ok);
        // Compares bits because 0.0 == -0.0 holds and QCOMPARE tolerates small differences between
        // doubles; either would hide a lost sign or digit.
        QCOMPARE(std::bit_cast<quint64>(reread), std::bit_cast<quint64>(value));
    }
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
