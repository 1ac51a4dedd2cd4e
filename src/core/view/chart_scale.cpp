#include "core/view/chart_scale.h"

#include "core/format/number_text.h"

#include <cmath>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that is at least `rough`.
double niceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough * (1 - 1e-9))
            return factor * power;
    }
    return 10 * power;
}

QString withoutTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QList<double> axisTicks(double min, double max, int maxCount)
{
    if (!(max > min) || maxCount < 1 || !std::isfinite(min) || !std::isfinite(max))
        return {};
    const double step = niceStep((max - min) / maxCount);
    // A little slack, so that a bound a rounding error away from a step still gets its label.
    const double slack = step * 1e-9;
    QList<double> ticks;
    for (double k = std::ceil((min - slack) / step); k * step <= max + slack; ++k)
        ticks.append(k * step == 0 ? 0.0 : k * step); // no "-0"
    return ticks;
}

QString axisValueText(double value)
{
    if (std::abs(value) >= 10000)
        return withoutTrailingZeros(fixedText(value / 10000, 1)) + QStringLiteral("万");
    return withoutTrailingZeros(fixedText(value, 2));
}

int labelStride(double spacing, double labelWidth)
{
    if (!(spacing > 0) || !(labelWidth > 0))
        return 1;
    return qMax(1, int(std::ceil(labelWidth / spacing)));
}
