#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date and month texts of the screens and the records, each written in one place. All use
// the value's own wall clock: convert a time to local time first where the screen shows it so.
namespace DateText {

// "2026-05-02 23:59": a moment to the minute (the import preview and history, cashback rows).
QString minute(const QDateTime &time);

// "2026-05-02": a calendar day.
QString day(QDate date);

// "23:59": the time of day.
QString clock(const QDateTime &time);

// "2026-05": the key of a month in the records (a budget's month, a trend's points) — the year,
// "-", and the month padded to two digits.
QString monthKey(int year, int month);
QString monthKey(QDate date);

// "2026年05月": a month as a screen's title names it.
QString monthTitle(int year, int month);
QString monthTitle(QDate date);
// The title of a month given by its key ("2026-05").
QString monthTitleOfKey(const QString &key);

// The first day of the month a date falls in: how the screens that page by months hold one.
QDate firstOfMonth(QDate date);

} // namespace DateText
