#pragma once

#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rules of the date picker dialog: the range of days that can be picked, the month the
// grid shows, the years offered for a quick jump, and the day chosen so far. Dates pass to
// and from QML as ISO texts ("2026-08-15"), which no time zone can shift.
class DatePickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shownYear READ shownYear NOTIFY changed)
    // 1 to 12.
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY changed)
    // "2026年08月".
    Q_PROPERTY(QString shownMonthText READ shownMonthText NOTIFY changed)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY changed)
    Q_PROPERTY(bool canShowNextMonth READ canShowNextMonth NOTIFY changed)
    // Every year from the earliest date's to the latest date's.
    Q_PROPERTY(QVariantList years READ years NOTIFY changed)
    Q_PROPERTY(QString earliestDate READ earliestDate NOTIFY changed)
    Q_PROPERTY(QString latestDate READ latestDate NOTIFY changed)
    Q_PROPERTY(QString selectedDate READ selectedDate NOTIFY changed)
    // "2026年8月15日 周六".
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)

public:
    using QObject::QObject;

    // The date itself when it lies in the range, otherwise the nearer end of it.
    static QDate clampedDate(QDate date, QDate earliest, QDate latest);

    // Starts a pick: the range, and the initial date (clamped into it), which is chosen and
    // whose month is shown. Texts that are no ISO date leave the state as it was.
    Q_INVOKABLE void begin(const QString &initial, const QString &earliest, const QString &latest);

    int shownYear() const { return m_shown.year(); }
    int shownMonth() const { return m_shown.month(); }
    QString shownMonthText() const;
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    QVariantList years() const;
    QString earliestDate() const { return m_earliest.toString(Qt::ISODate); }
    QString latestDate() const { return m_latest.toString(Qt::ISODate); }
    QString selectedDate() const { return m_selected.toString(Qt::ISODate); }
    QString selectedText() const;

    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // Shows the shown month of that year, or the nearest month of it inside the range.
    Q_INVOKABLE void showYear(int year);

    // Whether the day (month 1 to 12) lies inside the range.
    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    // Chooses the day when it is selectable; a day of another month also shows that month.
    Q_INVOKABLE void select(int year, int month, int day);

Q_SIGNALS:
    void changed();

private:
    void show(QDate firstOfMonth);

    QDate m_earliest;
    QDate m_latest;
    // The first day of the shown month; a valid month before begin(), since a MonthGrid bound
    // to it takes no month 0.
    QDate m_shown = QDate(2020, 1, 1);
    QDate m_selected;
};
