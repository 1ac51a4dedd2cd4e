/*
 * Turns the values as drawn at the moment into one SVG path of rounded bars, and maps the pointer
 * back to a bar. The base class calls buildShapes() after a size change and at each step of a
 * move, so the path is rebuilt whole each time. Bars, labels and hit testing share the base's slot
 * layout, which keeps them aligned.
 */
#include "core/view/bar_chart_model.h"

#include "core/view/chart_scale.h"

#include <cmath>

namespace {

// QString::number() ignores the locale, so the decimal sign is the dot that SVG needs.
QString number(qreal value)
{
    return QString::number(value, 'f', 2);
}

// A rectangle with rounded corners as SVG path data.
QString roundedRect(qreal left, qreal top, qreal width, qreal height, qreal radius)
{
    // Half the shorter side is the limit, or opposite corners would overlap: a bar 10 wide and 4
    // high gets at most 2.
    const qreal r = qMin(radius, qMin(width, height) / 2);
    const QString arc = QStringLiteral("A%1 %1 0 0 1 ").arg(number(r));
    return u'M' + number(left + r) + u' ' + number(top) + u'H' + number(left + width - r) + arc + number(left + width) +
        u' ' + number(top + r) + u'V' + number(top + height - r) + arc + number(left + width - r) + u' ' +
        number(top + height) + u'H' + number(left + r) + arc + number(left) + u' ' + number(top + height - r) + u'V' +
        number(top + r) + arc + number(left + r) + u' ' + number(top) + QStringLiteral("Z ");
}

} // namespace

qreal BarChartModel::drawnBarWidth() const
{
    const int n = count();
    if (n == 0)
        return barWidth;
    // At most 60 % of the distance between two bars goes to a bar.
    return qMin(barWidth, 0.6 * (n > 1 ? slotStep(n) : plotWidth()));
}

qreal BarChartModel::xOf(double position) const
{
    return slotX(position, count());
}

QList<double> BarChartModel::labelPositions() const
{
    const int stride = labelStride(slotStep(count()), positionLabelWidth());
    QList<double> positions;
    // Labels count from the first bar: 12 bars with a stride of 3 label 0, 3, 6 and 9.
    for (int position = 0; position < count(); position += stride)
        positions.append(position);
    return positions;
}

void BarChartModel::buildShapes()
{
    // Cleared before the size check, so a plot without area keeps no old bars.
    m_barsPath.clear();
    if (plotWidth() <= 0 || plotHeight() <= 0)
        return;
    const qreal width = drawnBarWidth();
    // Bars start at zero, not at the plot's bottom. With an axis from -50 to 50 and height 100,
    // base is 50: 30 spans y 20 to 50, and -30 spans 50 to 80.
    const qreal base = yOf(0);
    const QList<double> &values = shownValues();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const qreal end = yOf(values.at(i));
        const qreal top = qMin(base, end);
        const qreal height = std::abs(base - end);
        if (height > 0)
            m_barsPath += roundedRect(xOf(double(i)) - width / 2, top, width, height, cornerRadius);
    }
}

int BarChartModel::indexAt(qreal x, qreal) const
{
    const int n = count();
    if (n == 0 || x < 0 || x > plotWidth())
        return -1;
    // y is ignored, so short bars and zero values without a shape can be hit too.
    return nearestSlot(x, n);
}

QPointF BarChartModel::anchorAt(int index) const
{
    if (index < 0 || index >= shownValues().size())
        return {};
    // The upper edge of the bar as drawn now; for a negative value that is the zero line.
    return QPointF(xOf(index), qMin(yOf(0), yOf(shownValues().at(index))));
}
