/*
 * Turns date-time text into one canonical form so that stored values compare as text. normalize()
 * matches the parts, checks them against the calendar and rounds the fraction; canonical() only
 * prints, and expects microseconds from 0 to 999999.
 */
#include "server/tables/timestamp_text.h"

#include <QDateTime>
#include <QRegularExpression>

namespace TimestampText {
namespace {

QString canonical(const QDate &date, const QTime &time, int microseconds)
{
    QString text =
        date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss"));
    if (microseconds > 0) {
        // The padding restores leading zeros before trailing ones are cut: 5000 becomes "005000"
        // and then ".005", 120000 becomes ".12". The loop ends because a number above zero has a
        // digit other than 0.
        QString fraction = QString::number(microseconds).rightJustified(6, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return text;
}

} // namespace

std::optional<QString> normalize(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?)"
                       R"(\s*(?:Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Groups that did not match give empty text, which toInt() reads as 0, so a bare date means
    // midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks only the digits; 2025-02-30 or 24:00 matches it and is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // PostgreSQL keeps microseconds and rounds anything finer.
    const QString fraction = match.captured(7);
    int microseconds = 0;
    if (!fraction.isEmpty()) {
        // Padding to nine digits makes the fraction nanoseconds: .1234567 gives 123456700, and
        // adding 500 before the division rounds it to 123457 microseconds.
        const QString padded = fraction.leftJustified(9, QLatin1Char('0'));
        const qint64 nanoseconds = padded.toLongLong();
        microseconds = int((nanoseconds + 500) / 1000);
    }
    // Rounding can fill a whole second: 23:59:59.9999996 gives 1000000 and becomes midnight of the
    // next day. UTC has no daylight-saving gap that could shift the wall-clock time during the
    // addition.
    if (microseconds >= 1000000) {
        const QDateTime carried = QDateTime(date, time, Qt::UTC).addSecs(1);
        return canonical(carried.date(), carried.time(), microseconds - 1000000);
    }
    return canonical(date, time, microseconds);
}

} // namespace TimestampText
