/*
 * Checks how RecordTime reads ISO-like text, writes it back, converts it to local time and derives
 * a month key. Table rows feed the parsing and conversion tests, which go from text to a value and
 * compare both its written form and its microseconds since the epoch, so that neither the text nor
 * the instant can drift unnoticed. The expected local values hold for a zone at UTC+8. Two further
 * tests cover the current time and the range the constructor accepts for the microsecond part.
 */
#include "core/errors/app_error.h"
#include "core/time/record_time.h"

#include <QtTest>

// Runs with TZ=Asia/Shanghai (UTC+8, no daylight saving), set by the test registration.
class TestRecordTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesAcceptedForms_data();
    void parsesAcceptedForms();
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void convertsToLocalTime_data();
    void convertsToLocalTime();
    void nowIsTheCurrentLocalTime();
    void refusesMicrosecondsOutsideTheMillisecond();
};

void TestRecordTime::parsesAcceptedForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("isoText"); // how the parsed value writes itself
    QTest::addColumn<bool>("utc");

    QTest::newRow("local, seconds") << "2025-03-07T21:05:00"
                                    << "2025-03-07T21:05:00.000" << false;
    // The six digits survive as they are. Where nothing is left below the millisecond, as in the
    // rows without micros, the text is written with three digits instead.
    QTest::newRow("blank for T, micros") << "2025-03-07 21:05:00.123456"
                                         << "2025-03-07T21:05:00.123456" << false;
    QTest::newRow("lower-case t") << "2025-03-07t21:05:00"
                                  << "2025-03-07T21:05:00.000" << false;
    // A short fraction is filled up on the right: ".1" is 100 ms, not 1 ms.
    QTest::newRow("one fraction digit") << "2025-03-07T21:05:00.1"
                                        << "2025-03-07T21:05:00.100" << false;
    QTest::newRow("zero micros not written") << "2025-03-07T21:05:00.123000"
                                             << "2025-03-07T21:05:00.123" << false;
    QTest::newRow("only micros") << "2025-03-07T21:05:00.000001"
                                 << "2025-03-07T21:05:00.000001" << false;
    // Rounding the seventh digit up would carry through to midnight and move the record to
    // 2025-03-08, so the extra digit is dropped.
    QTest::newRow("seven digits truncated") << "2025-03-07T23:59:59.9999999"
                                            << "2025-03-07T23:59:59.999999" << false;
    QTest::newRow("comma fraction") << "2025-03-07T21:05:00,5"
                                    << "2025-03-07T21:05:00.500" << false;
    QTest::newRow("no seconds") << "2025-03-07T21:05"
                                << "2025-03-07T21:05:00.000" << false;
    QTest::newRow("date only") << "2025-03-07"
                               << "2025-03-07T00:00:00.000" << false;
    QTest::newRow("Z") << "2025-03-07T13:05:00Z"
                       << "2025-03-07T13:05:00.000Z" << true;
    QTest::newRow("Z with micros") << "2025-03-07T13:05:00.000250Z"
                                   << "2025-03-07T13:05:00.000250Z" << true;
    // The value keeps its own offset when written and does not count as UTC, although it is the
    // same instant as 13:05:00Z.
    QTest::newRow("+08:00 kept") << "2025-03-07T21:05:00+08:00"
                                 << "2025-03-07T21:05:00.000+08:00" << false;
    QTest::newRow("+0800") << "2025-03-07T21:05:00+0800"
                           << "2025-03-07T21:05:00.000+08:00" << false;
    QTest::newRow("+08") << "2025-03-07 21:05:00.5+08"
                         << "2025-03-07T21:05:00.500+08:00" << false;
    QTest::newRow("negative half hour") << "2025-03-07T08:35:00-05:30"
                                        << "2025-03-07T08:35:00.000-05:30" << false;
    QTest::newRow("blank before zone") << "2025-03-07 21:05:00 +08:00"
                                       << "2025-03-07T21:05:00.000+08:00" << false;
    // A zero offset turns into UTC: it is written back as "Z", not as "+00:00".
    QTest::newRow("zero offset is UTC") << "2025-03-07T13:05:00+00:00"
                                        << "2025-03-07T13:05:00.000Z" << true;
    QTest::newRow("leap day") << "2024-02-29T12:00:00"
                              << "2024-02-29T12:00:00.000" << false;
}

void TestRecordTime::parsesAcceptedForms()
{
    QFETCH(QString, text);
    QFETCH(QString, isoText);
    QFETCH(bool, utc);

    const auto parsed = RecordTime::fromIsoText(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->toIsoText(), isoText);
    QCOMPARE(parsed->isUtc(), utc);

    // What the program writes, it reads back unchanged.
    const auto reread = RecordTime::fromIsoText(isoText);
    QVERIFY(reread);
    QCOMPARE(reread->toIsoText(), isoText);
    // Equal text alone would not show that both values stand for the same instant, so the
    // microseconds are compared too.
    QCOMPARE(reread->microsecondsSinceEpoch(), parsed->microsecondsSinceEpoch());
}

void TestRecordTime::rejectsMalformedText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("one-digit month") << "2025-3-07T21:05:00";
    // 2025 is not a leap year, whereas the accepted "leap day" row uses 2024.
    QTest::newRow("no such day") << "2025-02-29T21:05:00";
    // Hour 24 is refused instead of being read as midnight of the following day.
    QTest::newRow("hour 24") << "2025-03-07T24:00:00";
    QTest::newRow("second 60") << "2025-03-07T21:05:60";
    QTest::newRow("hour only") << "2025-03-07T21";
    QTest::newRow("point without digits") << "2025-03-07T21:05:00.";
    QTest::newRow("other separator") << "2025-03-07X21:05:00";
    QTest::newRow("one-digit offset") << "2025-03-07T21:05:00+8";
    // Offset minutes are either left out, as in "+08", or given with two digits.
    QTest::newRow("cut offset minutes") << "2025-03-07T21:05:00+08:0";
    QTest::newRow("offset hour 24") << "2025-03-07T21:05:00+24:00";
    QTest::newRow("trailing blank") << "2025-03-07T21:05:00 ";
    QTest::newRow("trailing text") << "2025-03-07T21:05:00Zulu";
    // Full-width digits are decimal digits in Unicode, so a check by QChar::isDigit alone would
    // let them through.
    QTest::newRow("full-width digits") << QString::fromUtf8("２０２５-03-07T21:05:00");
}

void TestRecordTime::rejectsMalformedText()
{
    QFETCH(QString, text);
    QVERIFY(!RecordTime::fromIsoText(text));
}

void TestRecordTime::convertsToLocalTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("localIsoText");
    QTest::addColumn<QString>("monthKey");

    QTest::newRow("UTC afternoon") << "2025-03-07T13:05:00Z"
                                   << "2025-03-07T21:05:00.000"
                                   << "2025-03";
    // 16:30 UTC plus 8 hours is 00:30 on the next day, which changes day, month and year at once.
    // The 7 microseconds must survive the conversion.
    QTest::newRow("UTC new year's eve is new year") << "2024-12-31T16:30:00.000007Z"
                                                    << "2025-01-01T00:30:00.000007"
                                                    << "2025-01";
    // 16:00 UTC plus 8 hours is exactly midnight, and as February 2025 has 28 days, that midnight
    // belongs to March.
    QTest::newRow("end of February in UTC is March") << "2025-02-28T16:00:00Z"
                                                     << "2025-03-01T00:00:00.000"
                                                     << "2025-03";
    QTest::newRow("offset of the local zone") << "2025-03-07T21:05:00.123456+08:00"
                                              << "2025-03-07T21:05:00.123456"
                                              << "2025-03";
    // 20:00 at -05:00 is 01:00 UTC on 1 April, hence 09:00 at UTC+8. The month key follows the
    // local date and not the March date in the text.
    QTest::newRow("other offset") << "2025-03-31T20:00:00-05:00"
                                  << "2025-04-01T09:00:00.000"
                                  << "2025-04";
    QTest::newRow("local first instant") << "2025-03-01T00:00:00"
                                         << "2025-03-01T00:00:00.000"
                                         << "2025-03";
    QTest::newRow("local last instant") << "2025-03-31T23:59:59.999999"
                                        << "2025-03-31T23:59:59.999999"
                                        << "2025-03";
    QTest::newRow("December") << "2024-12-15"
                              << "2024-12-15T00:00:00.000"
                              << "2024-12";
    // The ISO text pads the year to four digits, but the month key does not: "0999" becomes
    // "999-01".
    QTest::newRow("year below 1000") << "0999-01-02T00:00:00"
                                     << "0999-01-02T00:00:00.000"
                                     << "999-01";
}

void TestRecordTime::convertsToLocalTime()
{
    QFETCH(QString, text);
    QFETCH(QString, localIsoText);
    QFETCH(QString, monthKey);

    const auto parsed = RecordTime::fromIsoText(text);
    QVERIFY(parsed);
    const RecordTime local = parsed->toLocal();
    QCOMPARE(local.toIsoText(), localIsoText);
    // Conversion changes how the value is shown, not the instant it stands for.
    QCOMPARE(local.microsecondsSinceEpoch(), parsed->microsecondsSinceEpoch());
    // The month key is always that of the local date, whatever zone the value is held in.
    QCOMPARE(parsed->monthKey(), monthKey);
    // Taking the key before or after the conversion must give the same month, so callers need not
    // convert first.
    QCOMPARE(local.monthKey(), monthKey);
}

void TestRecordTime::nowIsTheCurrentLocalTime()
{
    // The clock is read on both sides of now(), which must fall between the two readings. Both are
    // milliseconds scaled to microseconds.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const RecordTime now = RecordTime::now();
    // One millisecond is added because now() may carry up to 999 microseconds within the
    // millisecond read here. With a reading of 5 ms, now() may be 5999, which is still below 6000.
    const qint64 after = (QDateTime::currentMSecsSinceEpoch() + 1) * 1000;

    QCOMPARE(now.dateTime().timeSpec(), Qt::LocalTime);
    QVERIFY(now.microsecondsSinceEpoch() >= before);
    QVERIFY(now.microsecondsSinceEpoch() < after);
    QVERIFY(!now.toIsoText().endsWith(QLatin1Char('Z')));
}

void TestRecordTime::refusesMicrosecondsOutsideTheMillisecond()
{
    const QDateTime moment(QDate(2025, 3, 7), QTime(21, 5), Qt::LocalTime);
    // The microsecond part counts within one millisecond, so it runs from 0 to 999. These are the
    // nearest values outside that range.
    for (int microsecond : {-1, 1000}) {
        try {
            RecordTime(moment, microsecond);
            // QFAIL records the failure and returns from the function, so reaching it for -1 also
            // skips 1000.
            QFAIL("accepted an out-of-range microsecond");
        } catch (const AppError &error) {
            QCOMPARE(error.kind(), AppError::Kind::InvalidArgument);
        }
    }
}

QTEST_GUILESS_MAIN(TestRecordTime)
#include "tst_record_time.moc"
