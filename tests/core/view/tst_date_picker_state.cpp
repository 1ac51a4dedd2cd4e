/*
 * Works on the picker's state without any screen: begin() takes the initial date and both limits
 * as ISO text, and the results are read back as text. The month on view can be moved by paging or
 * by showYear(), whereas select() sets the date and its month together. Calling begin() again on
 * the same object starts over with a new date and range.
 */
#include "core/view/date_picker_state.h"

#include <QTest>

// The date picker's range: the initial date moved into it, months and years shown only inside
// it, days outside it refused.
class TestDatePickerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The month on view follows the clamped date and not the one passed in: 2019-11-01 becomes
    // 2020-01-01 and shows January 2020.
    void initialDateIsClampedIntoTheRange_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shownMonth");

        // The range of the statistics screen opened on 15 August 2026.
        QTest::newRow("inside") << "2026-03-01"
                                << "2026-03-01"
                                << "2026年03月";
        QTest::newRow("the earliest day") << "2020-01-01"
                                          << "2020-01-01"
                                          << "2020年01月";
        QTest::newRow("moved before the earliest by the previous button") << "2019-11-01"
                                                                          << "2020-01-01"
                                                                          << "2020年01月";
        QTest::newRow("the latest day") << "2027-08-15"
                                        << "2027-08-15"
                                        << "2027年08月";
        QTest::newRow("after the latest") << "2027-09-01"
                                          << "2027-08-15"
                                          << "2027年08月";
    }
    void initialDateIsClampedIntoTheRange()
    {
        QFETCH(QString, initial);
        QFETCH(QString, selected);
        QFETCH(QString, shownMonth);

        DatePickerState picker;
        picker.begin(initial, "2020-01-01", "2027-08-15");
        QCOMPARE(picker.selectedDate(), selected);
        QCOMPARE(picker.shownMonthText(), shownMonth);
    }

    void monthsAndYearsStayInTheRange()
    {
        DatePickerState picker;
        // One month above the lower limit, so the first step back is allowed; the second has to
        // change nothing even though it is called regardless of canShowPreviousMonth().
        picker.begin("2020-02-10", "2020-01-01", "2027-08-15");
        QVERIFY(picker.canShowPreviousMonth());
        picker.showPreviousMonth();
        QCOMPARE(picker.shownMonthText(), "2020年01月");
        QVERIFY(!picker.canShowPreviousMonth());
        picker.showPreviousMonth();
        QCOMPARE(picker.shownMonthText(), "2020年01月");

        // Both end years are listed, although 2027 is open just until 15 August.
        QCOMPARE(picker.years(), (QVariantList{2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027}));
        // The shown month of the chosen year, unless that month lies outside the range.
        picker.showYear(2027);
        QCOMPARE(picker.shownMonthText(), "2027年01月");
        picker.showNextMonth();
        QCOMPARE(picker.shownMonthText(), "2027年02月");
        picker.showYear(2020);
        QCOMPARE(picker.shownMonthText(), "2020年02月");
        // Replaces the month left by the steps above. November 2027 lies past the end, so
        // showYear() falls back to August, the latest month in the range.
        picker.begin("2026-11-03", "2020-01-01", "2027-08-15");
        picker.showYear(2027);
        QCOMPARE(picker.shownMonthText(), "2027年08月");
        QVERIFY(!picker.canShowNextMonth());
    }

    void onlyDaysInTheRangeCanBeChosen()
    {
        DatePickerState picker;
        picker.begin("2027-08-01", "2020-01-01", "2027-08-15");
        // One day too late is refused and not clamped as in begin(), so the earlier choice stays.
        picker.select(2027, 8, 16);
        QCOMPARE(picker.selectedDate(), "2027-08-01");
        // February 2027 is inside the range, so this call is refused because the date does not
        // exist.
        picker.select(2027, 2, 30);
        QCOMPARE(picker.selectedDate(), "2027-08-01");

        // A day of the neighbouring month shown in the grid also shows its month.
        picker.select(2027, 7, 31);
        QCOMPARE(picker.selectedDate(), "2027-07-31");
        QCOMPARE(picker.shownMonthText(), "2027年07月");
        // Unlike the month heading, this text has no leading zeros, and it ends with the weekday,
        // here Saturday.
        QCOMPARE(picker.selectedText(), "2027年7月31日 周六");
    }
};

// A core application without a GUI is enough, since the state needs no window.
QTEST_GUILESS_MAIN(TestDatePickerState)
#include "tst_date_picker_state.moc"
