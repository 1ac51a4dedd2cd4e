#pragma once

#include "core/time/record_time.h"

#include <QString>

#include <optional>

// Reading the cells of a bill.
namespace BillValues {

// A local date-time in the forms bills use: "2023-03-01 09:05:00", "2023/3/1 9:05", "2023.03.01",
// "2023年3月1日 09:05", "20230301", "20230301 090500", ISO-8601 text as our export writes it
// (a zone designator is converted to local time). With `spreadsheet`, also a spreadsheet's day
// number (45000.5 is 2023-03-15 12:00). Seconds and a date without a time default to zero.
std::optional<RecordTime> parseTime(const QString &text, bool spreadsheet = false);

// A signed amount: blanks, "¥", "￥", "元" and thousands separators are ignored; a minus sign
// (leading or trailing) or parentheses make it negative. Gives nothing for text that is no
// amount, and for an empty cell.
std::optional<double> parseAmount(const QString &text);

// parseTime() and parseAmount() for a cell that must hold a value: a text that does not read is
// a BillProblem on `line`, "<label>“<text>”无法识别".
RecordTime requireTime(const QString &text, int line, const QString &label, bool spreadsheet = false);
double requireAmount(const QString &text, int line);

// An order number or similar id, without the "=" and quotes that keep spreadsheets from turning
// it into a number (="2023…").
QString cleanId(const QString &text);

// A text cell where the payment apps write "/" for "none".
QString cleanText(const QString &text);

} // namespace BillValues
