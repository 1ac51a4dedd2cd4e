#pragma once

#include <QString>

#include <optional>

// Text of a `timestamp without time zone` value, in the form PostgreSQL's JSON output uses:
// "2025-03-07T21:05:00", with a fraction of up to six digits only when it is not zero
// ("2025-03-07T21:05:00.12"). Values are stored in this form, so text order is time order.
namespace TimestampText {

// Reads ISO-8601 text (T or a blank between date and time; the time may be left out) and
// gives its canonical form. A zone designator ("Z", "+08:00") is accepted and ignored, as
// PostgreSQL does for a column without time zone: the wall-clock text is kept.
// Nothing for text that is not a valid date-time.
std::optional<QString> normalize(const QString &text);

} // namespace TimestampText
