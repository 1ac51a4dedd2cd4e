#include "core/format/money_text.h"
#include "core/format/number_text.h"

#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesFixedDecimals_data();
    void writesFixedDecimals();
    void writesMoney_data();
    void writesMoney();
    void writesShortestRoundTripText_data();
    void writesShortestRoundTripText();
};

void TestNumberText::writesFixedDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("pads") << 12.5 << 2 << "12.50";
    QTest::newRow("zero") << 0.0 << 2 << "0.00";
    QTest::newRow("negative") << -12.5 << 2 << "-12.50";
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
    QTest::newRow("tiny negative, no decimals") << -0.4 << 0 << "0";
    QTest::newRow("negative that rounds away") << -0.005 << 2 << "-0.01";
    QTest::newRow("exact half rounds up") << 0.125 << 2 << "0.13";
    QTest::newRow("exact negative half rounds down") << -0.125 << 2 << "-0.13";
    QTest::newRow("exact half, whole") << 2.5 << 0 << "3";
    QTest::newRow("exact half, percent") << 12.25 << 1 << "12.3";
    QTest::newRow("just below half stays") << 1.005 << 2 << "1.00"; // 1.005 is 1.00499999… in binary
    QTest::newRow("one third percent") << 100.0 / 3 << 1 << "33.3";
    QTest::newRow("no grouping") << 1234567.891 << 2 << "1234567.89";
    QTest::newRow("carry into integer") << 9.999 << 2 << "10.00";
    QTest::newRow("huge stays positional") << 1e21 << 2 << "1000000000000000000000.00";
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << 20
                                    << QString::number(std::numeric_limits<double>::max(), 'f', 20);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2 << "NaN";
    QTest::newRow("infinity") << infinity << 2 << "Infinity";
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
    QTest::newRow("full-width, minus after sign")
        << -12.5 << MoneyPrefix::FullWidthYen << QString::fromUtf8("￥-12.50");
    QTest::newRow("yen and blank") << 3.0 << MoneyPrefix::YenAndBlank << QString::fromUtf8("¥ 3.00");
    QTest::newRow("yen and blank, negative") << -0.5 << MoneyPrefix::YenAndBlank << QString::fromUtf8("¥ -0.50");
    QTest::newRow("rounding residue") << 0.1 + 0.2 << MoneyPrefix::FullWidthYen << QString::fromUtf8("￥0.30");
}

void TestNumberText::writesMoney()
{
    QFETCH(double, amount);
    QFETCH(MoneyPrefix, prefix);
    QFETCH(QString, expected);
    QCOMPARE(moneyText(amount, prefix), expected);
}

void TestNumberText::writesShortestRoundTripText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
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
    QTest::newRow("negative zero") << -0.0 << "-0.0"
                                   << "-0";
    QTest::newRow("negative") << -3000.0 << "-3000.0"
                              << "-3000";
    QTest::newRow("float residue") << 0.1 + 0.2 << "0.30000000000000004"
                                   << "0.30000000000000004";
    QTest::newRow("below 1e21 positional") << 1e20 << "100000000000000000000.0"
                                           << "100000000000000000000";
    QTest::newRow("1e21 exponent") << 1e21 << "1e+21"
                                   << "1e+21";
    QTest::newRow("negative 1e21") << -1e21 << "-1e+21"
                                   << "-1e+21";
    QTest::newRow("mantissa digits") << 1.2345e25 << "1.2345e+25"
                                     << "1.2345e+25";
    QTest::newRow("1e-6 positional") << 1e-6 << "0.000001"
                                     << "0.000001";
    QTest::newRow("1e-7 exponent") << 1e-7 << "1e-7"
                                   << "1e-7";
    QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-7"
                            << "1.5e-7";
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992.0"
                          << "9007199254740992";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308"
                             << "1.7976931348623157e+308";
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
        const double reread = expected.toDouble(&ok);
        QVERIFY(ok);
        QCOMPARE(std::bit_cast<quint64>(reread), std::bit_cast<quint64>(value));
    }
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
