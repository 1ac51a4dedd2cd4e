#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// A date-time as the records hold it: a QDateTime (millisecond precision) plus the extra
// microseconds (0–999) that QDateTime cannot hold, so text read from the backend with six
// fractional digits is written back unchanged.
//
// The value is held the way it was made: local time, UTC, or a fixed offset from UTC (text
// parsed with a designator such as "+08:00" that was not converted to local time).
class RecordTime
{
public:
    // `microsecond` is the part below the millisecond; it must be in 0..999.
    explicit RecordTime(QDateTime dateTime, int microsecond = 0);

    // The current moment as a local time, to the microsecond.
    static RecordTime now();

    // Reads ISO-8601 text: "yyyy-MM-dd", optionally followed by "T" (or "t" or a blank) and
    // "HH:mm", ":ss", a fraction of a second of any length after "." or "," (kept to the
    // microsecond, further digits dropped), and a zone designator "Z", "±HH:mm", "±HHmm" or "±HH"
    // (optionally after a blank). Without a designator the text is a local time. Returns nothing
    // for text that is not such a date-time, or names a day or time that does not exist.
    static std::optional<RecordTime> fromIsoText(QStringView text);

    // "yyyy-MM-ddTHH:mm:ss.SSS", then three more digits when the microseconds are not zero; a
    // UTC value ends in "Z", a value with a fixed offset in that offset ("+08:00"), a local
    // value has no designator.
    QString toIsoText() const;

    // The same instant as a local time.
    RecordTime toLocal() const;

    // "2025-03": the local year, "-", and the local month padded to two digits.
    QString monthKey() const;

    // The value's own wall clock and zone, to the millisecond.
    const QDateTime &dateTime() const { return m_dateTime; }
    int microsecond() const { return m_microsecond; }
    bool isUtc() const { return m_dateTime.timeSpec() == Qt::UTC; }
    qint64 microsecondsSinceEpoch() const;

private:
    QDateTime m_dateTime;
    int m_microsecond;
};
