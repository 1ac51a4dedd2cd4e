#include "features/import/parsing/bill_values.h"

#include "core/format/decimal_input.h"
#include "features/import/parsing/bill_problem.h"

#include <QRegularExpression>

#include <cmath>

namespace BillValues {
namespace {

std::optional<RecordTime> localTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return RecordTime(QDateTime(date, time));
}

int capturedNumber(const QRegularExpressionMatch &match, int group)
{
    return match.capturedView(group).isEmpty() ? 0 : match.capturedView(group).toInt();
}

// Milliseconds from the digits of a fraction of a second: "5" is 500, "123456" is 123.
int fractionMilliseconds(QStringView digits)
{
    return digits.isEmpty() ? 0 : digits.left(3).toString().leftJustified(3, u'0').toInt();
}

// Spreadsheets count days from 1899-12-30, the time of day as the fraction.
std::optional<RecordTime> fromSpreadsheetDay(const QString &text)
{
    bool ok = false;
    const double days = text.toDouble(&ok);
    if (!ok || !(days >= 1 && days < 2958466)) // up to 9999-12-31
        return std::nullopt;
    const qint64 wholeDays = static_cast<qint64>(std::floor(days));
    const qint64 seconds = std::llround((days - static_cast<double>(wholeDays)) * 86400.0);
    const QDate date = QDate(1899, 12, 30).addDays(wholeDays);
    return RecordTime(QDateTime(date, QTime(0, 0)).addSecs(seconds));
}

} // namespace

std::optional<RecordTime> parseTime(const QString &text, bool spreadsheet)
{
    const QString trimmed = text.trimmed();
    // ISO-8601 first: our own export writes microseconds and, for a UTC value, a "Z".
    if (const std::optional<RecordTime> iso = RecordTime::fromIsoText(trimmed))
        return iso->toLocal();
    static const QRegularExpression separated(QStringLiteral(
        R"(^(\d{4})[-/.年](\d{1,2})[-/.月](\d{1,2})日?(?:[ T]+(\d{1,2})[:：](\d{1,2})(?:[:：](\d{1,2})(?:[.,](\d+))?)?)?$)"));
    static const QRegularExpression compact(
        QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?:[ T]?(\d{2})(\d{2})(\d{2})?)?$)"));
    for (const QRegularExpression *pattern : {&separated, &compact}) {
        const QRegularExpressionMatch match = pattern->match(trimmed);
        if (match.hasMatch()) {
            return localTime(capturedNumber(match, 1), capturedNumber(match, 2), capturedNumber(match, 3),
                             capturedNumber(match, 4), capturedNumber(match, 5), capturedNumber(match, 6),
                             pattern == &separated ? fractionMilliseconds(match.capturedView(7)) : 0);
        }
    }
    if (spreadsheet)
        return fromSpreadsheetDay(trimmed);
    return std::nullopt;
}

std::optional<double> parseAmount(const QString &text)
{
    QString value = text;
    value.remove(QRegularExpression(QStringLiteral("[\\s¥￥元]|RMB|CNY")));
    if (value.isEmpty())
        return std::nullopt;
    bool negative = false;
    if ((value.startsWith(u'(') && value.endsWith(u')')) || (value.startsWith(u'（') && value.endsWith(u'）'))) {
        negative = true;
        value = value.mid(1, value.size() - 2);
    }
    if (value.startsWith(u'-') || value.startsWith(u'+')) {
        negative = negative != (value.front() == u'-');
        value.remove(0, 1);
    } else if (value.endsWith(u'-')) {
        negative = !negative;
        value.chop(1);
    }
    if (value.contains(u',')) {
        // Thousands separators only where they group digits by three.
        static const QRegularExpression grouped(QStringLiteral(R"(^\d{1,3}(,\d{3})+(\.\d*)?$)"));
        if (!grouped.match(value).hasMatch())
            return std::nullopt;
        value.remove(u',');
    }
    // Digits and a point, or the exponent form our export writes for huge and tiny amounts;
    // never a second sign, "inf" or "nan".
    static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)"));
    if (!number.match(value).hasMatch())
        return std::nullopt;
    const std::optional<double> parsed = parseDecimal(value);
    if (!parsed)
        return std::nullopt;
    return negative ? -*parsed : *parsed;
}

RecordTime requireTime(const QString &text, int line, const QString &label, bool spreadsheet)
{
    const std::optional<RecordTime> time = parseTime(text, spreadsheet);
    if (!time)
        throw BillProblem{line, QStringLiteral("%1“%2”无法识别").arg(label, text)};
    return *time;
}

double requireAmount(const QString &text, int line)
{
    const std::optional<double> amount = parseAmount(text);
    if (!amount)
        throw BillProblem{line, QStringLiteral("金额“%1”无法识别").arg(text)};
    return *amount;
}

QString cleanId(const QString &text)
{
    QString id = text.trimmed();
    if (id.startsWith(u'='))
        id.remove(0, 1);
    if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"'))
        id = id.mid(1, id.size() - 2);
    id = id.trimmed();
    return id == QStringLiteral("/") ? QString() : id;
}

QString cleanText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed == QStringLiteral("/") ? QString() : trimmed;
}

} // namespace BillValues
