/*
 * Feeds timestamp strings to TimestampText::normalize and compares the text that comes back. Each
 * row of the data function runs the test function once, so a new case needs only a new row.
 */
#include "server/tables/timestamp_text.h"

#include <QTest>

class TimestampTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizesLikePostgres_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("program's own form") << "2025-03-07T21:05:00.000"
                                            << "2025-03-07T21:05:00";
        QTest::newRow("fraction trimmed") << "2025-03-07T21:05:00.120"
                                          << "2025-03-07T21:05:00.12";
        QTest::newRow("microseconds kept") << "2025-03-07T21:05:00.000123"
                                           << "2025-03-07T21:05:00.000123";
        // Half a microsecond rounds up: .0000005 becomes .000001, as six decimals are the most a
        // result holds.
        QTest::newRow("nanoseconds rounded") << "2025-03-07T21:05:00.0000005"
                                             << "2025-03-07T21:05:00.000001";
        // .9999996 rounds to a full second, which has to carry through minute, hour, day, month
        // and year.
        QTest::newRow("rounding carries over midnight") << "2024-12-31T23:59:59.9999996"
                                                        << "2025-01-01T00:00:00";
        // A zone is dropped, not applied: 13:05Z stays 13:05, and 21:05+08:00 below stays 21:05
        // and does not become 13:05.
        QTest::newRow("zone Z ignored") << "2025-03-07T13:05:00Z"
                                        << "2025-03-07T13:05:00";
        QTest::newRow("offset ignored") << "2025-03-07T21:05:00+08:00"
                                        << "2025-03-07T21:05:00";
        QTest::newRow("blank separator") << "2025-03-07 21:05:00"
                                         << "2025-03-07T21:05:00";
        QTest::newRow("date only") << "2025-03-07"
                                   << "2025-03-07T00:00:00";
        QTest::newRow("no seconds") << "2025-03-07T21:05"
                                    << "2025-03-07T21:05:00";
        QTest::newRow("leap day") << "2024-02-29T00:00:00"
                                  << "2024-02-29T00:00:00";
        QTest::newRow("no leap day") << "2025-02-29T00:00:00"
                                     << "";
        // Refused, not rolled over to midnight of the next day.
        QTest::newRow("hour 24") << "2025-03-07T24:00:00"
                                 << "";
        QTest::newRow("month 13") << "2025-13-01"
                                  << "";
        QTest::newRow("text") << "yesterday"
                              << "";
        QTest::newRow("trailing junk") << "2025-03-07T21:05:00abc"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizesLikePostgres()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const std::optional<QString> result = TimestampText::normalize(input);
        // A refusal comes back as nullopt and turns into a null QString here, which compares equal
        // to the empty text of the refused rows.
        QCOMPARE(result.value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TimestampTextTest)
#include "tst_timestamp_text.moc"
