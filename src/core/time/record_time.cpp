/*
 * Parses, holds and writes date-times whose precision goes below QDateTime's millisecond. Text
 * runs through IsoScanner from left to right, with scanZone reading the designator, and ends in
 * the private constructor, which brings the zone and offset into one form. The milliseconds live
 * in the QTime and the remaining 0 to 999 microseconds beside it, so the code that reads, writes
 * or converts a value has to split and join the two parts in the same way.
 */
#include "core/time/record_time.h"

#include "core/errors/app_error.h"
#include "core/time/date_text.h"

#include <chrono>

namespace {

constexpr int kMicrosecondsPerMillisecond = 1000;

// Reads ISO-8601 text from left to right; a read that does not match consumes nothing.
class IsoScanner
{
public:
    explicit IsoScanner(QStringView text)
        : m_text(text)
    {}

    bool atEnd() const { return m_pos == m_text.size(); }

    // Steps over the next character only if it is c. A failed try leaves the position alone, so
    // callers can chain alternatives with ||.
    bool accept(char c)
    {
        if (atEnd() || m_text[m_pos] != QLatin1Char(c))
            return false;
        ++m_pos;
        return true;
    }

    bool atDigit() const { return !atEnd() && isAsciiDigit(m_text[m_pos]); }

    // Exactly `count` ASCII digits as a number.
    std::optional<int> number(int count)
    {
        // The length is checked first, so the loop can index the text without testing for its end.
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (!isAsciiDigit(c))
                return std::nullopt;
            // The position moves only after the loop, which is how a non-digit in the middle
            // leaves the scanner where it was.
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }

    // A fraction of a second written with at least one digit, in microseconds. Digits beyond
    // the sixth are dropped rather than rounded, so the value never carries into the next second.
    std::optional<int> fractionInMicroseconds()
    {
        if (!atDigit())
            return std::nullopt;
        int value = 0;
        int scale = 100000;
        while (atDigit()) {
            // "5" gives 500000 and "123456789" gives 123456: after six digits the scale has
            // reached 0, so later digits are passed over but add nothing.
            value += (m_text[m_pos].unicode() - '0') * scale;
            scale /= 10;
            ++m_pos;
        }
        return value;
    }

private:
    static bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// The default values stand for text without a designator: local time and no offset.
struct ZoneDesignator
{
    Qt::TimeSpec timeSpec = Qt::LocalTime;
    int offsetSeconds = 0;
};

// "Z", "±HH:mm", "±HHmm" or "±HH"; nothing when the text has none.
std::optional<ZoneDesignator> scanZone(IsoScanner &scanner)
{
    if (scanner.accept('Z') || scanner.accept('z'))
        return ZoneDesignator{Qt::UTC, 0};
    int sign = 0;
    if (scanner.accept('+'))
        sign = 1;
    else if (scanner.accept('-'))
        sign = -1;
    else
        return std::nullopt;
    const auto hours = scanner.number(2);
    if (!hours || *hours > 23)
        return std::nullopt;
    // "+08" leaves the minutes at 0, while "+08:30" and "+0830" both read 30.
    std::optional<int> minutes = 0;
    if (scanner.accept(':') || scanner.atDigit())
        minutes = scanner.number(2);
    if (!minutes || *minutes > 59)
        return std::nullopt;
    // The sign applies to hours and minutes together: "-05:30" gives -(5 * 3600 + 30 * 60) =
    // -19800.
    return ZoneDesignator{Qt::OffsetFromUTC, sign * (*hours * 3600 + *minutes * 60)};
}

void appendPadded(QString &text, int value, int width)
{
    // rightJustified pads but does not cut: 7 at width 2 becomes "07", and a number wider than the
    // width stays whole.
    text += QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

// A value with a named time zone is stored with the offset in force at that moment, so m_timeSpec
// does not become Qt::TimeZone here.
RecordTime::RecordTime(const QDateTime &dateTime, int microsecond)
    : RecordTime(dateTime.date(), dateTime.time(), microsecond,
                 dateTime.timeSpec() == Qt::TimeZone ? Qt::OffsetFromUTC : dateTime.timeSpec(),
                 dateTime.offsetFromUtc())
{
    // Runs after the delegated constructor, so a microsecond out of range is reported before an
    // invalid date.
    if (!dateTime.isValid())
        throw AppError::invalidArgument(QStringLiteral("A record time needs a valid date and time."));
}

// The offset's initialiser reads m_timeSpec, which must therefore stay declared before it. An
// offset is kept only for Qt::OffsetFromUTC; otherwise it is 0.
RecordTime::RecordTime(QDate date, QTime time, int microsecond, Qt::TimeSpec timeSpec, int offsetSeconds)
    : m_date(date)
    , m_time(time)
    , m_microsecond(microsecond)
    // A zero offset is UTC, as QDateTime treats it too.
    , m_timeSpec(timeSpec == Qt::OffsetFromUTC && offsetSeconds == 0 ? Qt::UTC : timeSpec)
    , m_offsetSeconds(m_timeSpec == Qt::OffsetFromUTC ? offsetSeconds : 0)
{
    if (microsecond < 0 || microsecond >= kMicrosecondsPerMillisecond)
        throw AppError::invalidArgument(
            QStringLiteral("Microseconds below the millisecond must be 0 to 999, not %1.").arg(microsecond));
}

RecordTime RecordTime::now()
{
    using namespace std::chrono;
    // 1234567 microseconds split into 1234 milliseconds for the QDateTime and 567 for the part
    // below.
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Instants before 1970 do not occur here, so plain division and remainder suffice.
    return RecordTime(QDateTime::fromMSecsSinceEpoch(micros / kMicrosecondsPerMillisecond, Qt::LocalTime),
                      int(micros % kMicrosecondsPerMillisecond));
}

std::optional<RecordTime> RecordTime::fromIsoText(QStringView text)
{
    IsoScanner scanner(text);
    const auto year = scanner.number(4);
    if (!year || !scanner.accept('-'))
        return std::nullopt;
    const auto month = scanner.number(2);
    if (!month || !scanner.accept('-'))
        return std::nullopt;
    const auto day = scanner.number(2);
    if (!day)
        return std::nullopt;

    // Text with a date alone keeps these values and becomes local midnight.
    int hour = 0, minute = 0, second = 0, fraction = 0;
    ZoneDesignator designator;
    if (!scanner.atEnd()) {
        if (!scanner.accept('T') && !scanner.accept('t') && !scanner.accept(' '))
            return std::nullopt;
        const auto h = scanner.number(2);
        if (!h || !scanner.accept(':'))
            return std::nullopt;
        const auto m = scanner.number(2);
        if (!m)
            return std::nullopt;
        hour = *h;
        minute = *m;
        // The seconds may be left out, and a fraction is looked for only after them.
        if (scanner.accept(':')) {
            const auto s = scanner.number(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (scanner.accept('.') || scanner.accept(',')) {
                const auto f = scanner.fractionInMicroseconds();
                if (!f)
                    return std::nullopt;
                fraction = *f;
            }
        }
        // The blank is remembered because it is allowed only in front of a designator; "10:00 "
        // with nothing after it is refused.
        const bool blankBeforeZone = scanner.accept(' ');
        if (auto zone = scanZone(scanner))
            designator = *zone;
        else if (blankBeforeZone)
            return std::nullopt;
    }
    if (!scanner.atEnd())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    // A fraction of 123456 puts 123 milliseconds in the QTime; the remaining 456 go to the
    // constructor below.
    const QTime time(hour, minute, second, fraction / kMicrosecondsPerMillisecond);
    // The scanner checks only digits, so the calendar and clock limits are applied here: 02-30,
    // 24:00 and a second of 60 are refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return RecordTime(date, time, fraction % kMicrosecondsPerMillisecond, designator.timeSpec,
                      designator.offsetSeconds);
}

QString RecordTime::toIsoText() const
{
    QString text;
    // The longest usual form, "2026-05-02T23:59:00.123456+08:00", has 32 characters.
    text.reserve(32);
    appendPadded(text, m_date.year(), 4);
    text += QLatin1Char('-');
    appendPadded(text, m_date.month(), 2);
    text += QLatin1Char('-');
    appendPadded(text, m_date.day(), 2);
    text += QLatin1Char('T');
    appendPadded(text, m_time.hour(), 2);
    text += QLatin1Char(':');
    appendPadded(text, m_time.minute(), 2);
    text += QLatin1Char(':');
    appendPadded(text, m_time.second(), 2);
    text += QLatin1Char('.');
    appendPadded(text, m_time.msec(), 3);
    if (m_microsecond != 0)
        appendPadded(text, m_microsecond, 3);

    if (m_timeSpec == Qt::UTC) {
        text += QLatin1Char('Z');
    } else if (m_timeSpec == Qt::OffsetFromUTC) {
        const int offsetMinutes = m_offsetSeconds / 60;
        // The sign comes from the whole offset, since the hours alone can be 0: -30 minutes must
        // read "-00:30".
        text += offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+');
        appendPadded(text, std::abs(offsetMinutes) / 60, 2);
        text += QLatin1Char(':');
        appendPadded(text, std::abs(offsetMinutes) % 60, 2);
    }
    return text;
}

RecordTime RecordTime::toLocal() const
{
    if (m_timeSpec == Qt::LocalTime)
        return *this;
    // Zone offsets are whole seconds, so the part below the millisecond carries over unchanged.
    return RecordTime(dateTime().toLocalTime(), m_microsecond);
}

QString RecordTime::monthKey() const
{
    // The month is taken after the conversion because it can differ: 20:00 UTC on 30 April is
    // already "2026-05" where local time is eight hours ahead.
    return DateText::monthKey(toLocal().m_date);
}

QDateTime RecordTime::dateTime() const
{
    return QDateTime(m_date, m_time, m_timeSpec, m_offsetSeconds);
}

qint64 RecordTime::microsecondsSinceEpoch() const
{
    // Joins what now() splits: 1234 milliseconds and 567 give 1234567.
    return dateTime().toMSecsSinceEpoch() * kMicrosecondsPerMillisecond + m_microsecond;
}
