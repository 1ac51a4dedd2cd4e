#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// A date-time as the records hold it: a wall-clock date and time to the microsecond (QDateTime
// stops at the millisecond, but text read from the backend with six fractional digits must be
// written back unchanged) and how that wall clock relates to UTC.
//
// The value is held the way it was made: local time, UTC, or a fixed offset from UTC (text
// parsed with a designator such as "+08:00" that was not converted to local time). A local
// value keeps its wall clock and is not resolved against the time zone until an instant is
// asked for, so reading and writing rows never pays for a zone look-up.
class RecordTime
{
public:
    // `microsecond` is the part below the millisecond; it must be in 0..999.
    explicit RecordTime(const QDateTime &dateTime, int microsecond = 0);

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
    // The local calendar day, without building a QDateTime when the value is local already.
    QDate localDate() const { return m_timeSpec == Qt::LocalTime ? m_date : toLocal().m_date; }

    // The value's own wall clock and zone, to the millisecond.
    QDateTime dateTime() const;
    int microsecond() const { return m_microsecond; }
    bool isUtc() const { return m_timeSpec == Qt::UTC; }
    qint64 microsecondsSinceEpoch() const;

private:
    RecordTime(QDate date, QTime time, int microsecond, Qt::TimeSpec timeSpec, int offsetSeconds);

    QDate m_date;
    QTime m_time; // to the millisecond
    int m_microsecond;
    Qt::TimeSpec m_timeSpec; // Qt::LocalTime, Qt::UTC or Qt::OffsetFromUTC
    int m_offsetSeconds; // for Qt::OffsetFromUTC
};
