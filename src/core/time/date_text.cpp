/*
 * Turns dates and months into fixed texts; the overloads that take a QDate split it and hand year
 * and month to the versions taking two numbers, so the padding is done there.
 */
#include "core/time/date_text.h"

namespace DateText {

QString minute(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString day(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString clock(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString monthKey(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QString monthKey(QDate date)
{
    return monthKey(date.year(), date.month());
}

QString monthTitle(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QString monthTitle(QDate date)
{
    return monthTitle(date.year(), date.month());
}

QString monthTitleOfKey(const QString &key)
{
    // For "2026-05", left(4) gives 2026 and mid(5) skips the dash and gives 5; toInt yields 0 for
    // a part that is not a number.
    return monthTitle(key.left(4).toInt(), key.mid(5).toInt());
}

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

} // namespace DateText
