/*
 * Turns the shown values into SVG path texts and finds the value under a pointer. buildShapes()
 * maps each value to a point through xOf() and yOf(), writes the dots, then joins the points with
 * cubic curves whose slopes come from monotoneSlopes(). Drawing, labels and hit testing share
 * slotCount(), so they agree on where a position lies.
 */
#include "core/view/line_chart_model.h"

#include "core/view/chart_scale.h"

#include <cmath>

namespace {

QString number(qreal value)
{
    return QString::number(value, 'f', 2);
}

QString point(QPointF p)
{
    return number(p.x()) + u' ' + number(p.y());
}

// Slopes at each point for a monotone cubic curve (Fritsch and Carlson): between two points
// the curve never rises above the higher or falls below the lower one.
QList<qreal> monotoneSlopes(const QList<QPointF> &points)
{
    // Needs at least two points: with one, there is no secant to take the end slopes from.
    const qsizetype n = points.size();
    QList<qreal> secants(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const qreal dx = points.at(i + 1).x() - points.at(i).x();
        secants[i] = dx != 0 ? (points.at(i + 1).y() - points.at(i).y()) / dx : 0;
    }
    QList<qreal> slopes(n);
    slopes[0] = secants.first();
    slopes[n - 1] = secants.last();
    // A peak, a valley or a flat neighbour gets slope 0, so the curve turns exactly at the point.
    for (qsizetype i = 1; i + 1 < n; ++i)
        slopes[i] = secants.at(i - 1) * secants.at(i) <= 0 ? 0 : (secants.at(i - 1) + secants.at(i)) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (secants.at(i) == 0) {
            slopes[i] = 0;
            slopes[i + 1] = 0;
            continue;
        }
        const qreal a = slopes.at(i) / secants.at(i);
        const qreal b = slopes.at(i + 1) / secants.at(i);
        // Slopes too steep for their segment are scaled back to a length of 3. Secants 1 and 10
        // give slopes 1, 5.5, 10; in the first segment the length is about 5.59, so the first two
        // become about 0.54 and 2.95.
        const qreal length = std::hypot(a, b);
        if (length > 3) {
            slopes[i] = 3 / length * a * secants.at(i);
            slopes[i + 1] = 3 / length * b * secants.at(i);
        }
    }
    return slopes;
}

} // namespace

qreal LineChartModel::xOf(double position) const
{
    return slotX(position, slotCount());
}

double LineChartModel::slotCount() const
{
    return qMax(0.0, data().positionEnd) + 1;
}

QList<double> LineChartModel::labelPositions() const
{
    const double end = data().positionEnd;
    const int stride = labelStride(slotStep(slotCount()), positionLabelWidth());
    QList<double> positions;
    // The stride is at least 1, so the loop ends. With an end of 30 and a stride of 4 the labels
    // stand at 0, 4 … 28.
    for (int position = 0; position <= end; position += stride)
        positions.append(position);
    return positions;
}

void LineChartModel::buildShapes()
{
    // Cleared before the early returns, so an empty chart or one without a size keeps no old
    // shapes.
    m_linePath.clear();
    m_areaPath.clear();
    m_dotsPath.clear();
    const QList<double> &values = shownValues();
    if (values.isEmpty() || plotWidth() <= 0 || plotHeight() <= 0)
        return;

    QList<QPointF> points;
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append(QPointF(xOf(double(i)), yOf(values.at(i))));

    for (const QPointF &p : points) {
        // A circle as two half arcs.
        m_dotsPath += u'M' + point(p - QPointF(dotRadius, 0)) +
            QStringLiteral(" a%1 %1 0 1 0 %2 0 a%1 %1 0 1 0 -%2 0 Z ").arg(number(dotRadius), number(2 * dotRadius));
    }
    if (points.size() < 2)
        return;

    const QList<qreal> slopes = monotoneSlopes(points);
    QString curve = u'M' + point(points.first());
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF &from = points.at(i);
        const QPointF &to = points.at(i + 1);
        // A cubic Bézier leaves its end with the wanted slope when the control point lies a third
        // of the way across, moved along that slope.
        const qreal third = (to.x() - from.x()) / 3;
        curve += u'C' + point(QPointF(from.x() + third, from.y() + slopes.at(i) * third)) + u' ' +
            point(QPointF(to.x() - third, to.y() - slopes.at(i + 1) * third)) + u' ' + point(to);
    }
    m_linePath = curve;
    // The area closes along the value 0, which need not be the plot's bottom edge.
    const qreal base = yOf(0);
    m_areaPath =
        curve + u'L' + point(QPointF(points.last().x(), base)) + u'L' + point(QPointF(points.first().x(), base)) + u'Z';
}

int LineChartModel::indexAt(qreal x, qreal) const
{
    const int n = count();
    if (n == 0 || plotWidth() <= 0)
        return -1;
    // The axis can have more slots than there are values, so a slot past the last value falls back
    // to that value; the reach below then rejects it when x is too far away.
    const int nearest = qMin(nearestSlot(x, slotCount()), n - 1);
    // Closely packed values still get 16 units: slots 20 apart would otherwise give only 10.
    const qreal reach = qMax<qreal>(16, slotStep(slotCount()) / 2);
    return std::abs(xOf(nearest) - x) <= reach ? nearest : -1;
}

QPointF LineChartModel::anchorAt(int index) const
{
    if (index < 0 || index >= shownValues().size())
        return {};
    return QPointF(xOf(index), yOf(shownValues().at(index)));
}
