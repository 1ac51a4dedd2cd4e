#include "core/format/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr int kMaxDecimals = 20;
// The integer part of the largest double has 309 digits; a sign, a point and the decimals fit too.
constexpr int kFixedBufferSize = 309 + 2 + kMaxDecimals + 8;

std::optional<QString> nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return std::nullopt;
}

QString toCharsFixed(double value, int decimals)
{
    char buffer[kFixedBufferSize];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Whether `value` lies exactly halfway between two numbers of `decimals` places. Only a value
// that is a whole multiple of 2^-(decimals+1) has an exact decimal expansion that short, so the
// cheap power-of-two test comes first and the digits are looked at only then.
bool isExactHalfway(double value, int decimals)
{
    const double scaled = std::ldexp(value, decimals + 1);
    if (scaled != std::trunc(scaled))
        return false;
    return toCharsFixed(value, decimals + 1).endsWith(QLatin1Char('5'));
}

bool isAllZeros(QStringView digitsAndPoint)
{
    for (QChar c : digitsAndPoint) {
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

} // namespace

QString fixedText(double value, int decimals)
{
    Q_ASSERT(decimals >= 0 && decimals <= kMaxDecimals);
    decimals = std::clamp(decimals, 0, kMaxDecimals); // the buffer holds no more
    if (const auto text = nonFiniteText(value))
        return *text;
    // std::to_chars rounds an exact halfway value to even (0.125 -> "0.12"); stepping one unit in
    // the last place away from zero makes it round the way people expect (0.125 -> "0.13").
    if (isExactHalfway(value, decimals))
        value = std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value));
    QString text = toCharsFixed(value, decimals);
    // "-0.00" would suggest a debt where there is none.
    if (text.startsWith(QLatin1Char('-')) && isAllZeros(QStringView(text).mid(1)))
        text.remove(0, 1);
    return text;
}

QString shortestNumberText(double value)
{
    if (const auto text = nonFiniteText(value))
        return *text;
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest round-trip digits come from std::to_chars in scientific form ("1.25e+02");
    // they are then laid out positionally or with an exponent by the magnitude.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, result.ptr - buffer);
    const auto exponentAt = scientific.find('e');
    const bool negative = scientific.front() == '-';
    QString digits;
    for (char c : scientific.substr(negative ? 1 : 0, exponentAt - (negative ? 1 : 0))) {
        if (c != '.')
            digits += QLatin1Char(c);
    }
    int exponent = 0;
    const auto exponentText = scientific.substr(exponentAt + 1);
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    // The value is 0.<digits> x 10^pointPosition.
    const qsizetype digitCount = digits.size();
    const int pointPosition = exponent + 1;
    QString text = negative ? QStringLiteral("-") : QString();
    if (digitCount <= pointPosition && pointPosition <= 21) {
        text += digits + QString(pointPosition - digitCount, QLatin1Char('0')) + QStringLiteral(".0");
    } else if (0 < pointPosition && pointPosition <= 21) {
        text += digits.left(pointPosition) + QLatin1Char('.') + digits.mid(pointPosition);
    } else if (-6 < pointPosition && pointPosition <= 0) {
        text += QStringLiteral("0.") + QString(-pointPosition, QLatin1Char('0')) + digits;
    } else {
        text += digits.left(1);
        if (digitCount > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QLatin1Char('e');
        text += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
        text += QString::number(std::abs(exponent));
    }
    return text;
}

QString shortestNumberTextWithoutPointZero(double value)
{
    QString text = shortestNumberText(value);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}
