/*
 * Keeps three lists of values in step: where a move began, what is drawn now, and the target in
 * m_data. setData() sets the start and the target, lays out the labels, and lets the animation
 * drive showProgress(), which interpolates and has the subclass rebuild its shapes. A change of
 * plot size repeats the layout and the shapes without touching the values. The slot functions at
 * the centre turn positions into x and back for subclasses.
 */
#include "core/view/axis_chart_model.h"

#include "core/view/chart_scale.h"

#include <QVariantMap>

#include <cmath>

namespace {

// Value labels keep about this many units apart.
constexpr qreal valueLabelSpacing = 40;

} // namespace

AxisChartModel::AxisChartModel(QObject *parent)
    : QObject(parent)
{
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation also reports a value when its duration is set; only a running one moves
    // the values, and its end shows them where they belong.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        if (m_animation.state() == QAbstractAnimation::Running)
            showProgress(progress.toDouble());
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { showProgress(1); });
}

void AxisChartModel::setData(Data data)
{
    // stop() does not emit finished, so m_shown keeps its halfway values and the next move starts
    // from what is on screen.
    m_animation.stop();
    // Values that had no predecessor grow from 0.
    m_from = m_shown;
    m_from.resize(data.values.size(), 0.0);
    m_data = std::move(data);
    relayout();
    const bool moves = m_animation.duration() > 0 && m_from != m_data.values;
    // While hidden, the shapes stay at progress 0. If 10 is drawn and 20 and then 50 arrive,
    // m_from is 10 both times, and showing the chart moves it straight from 10 to 50.
    m_movePending = moves && !m_shownOnScreen;
    if (moves) {
        showProgress(0);
        if (m_shownOnScreen)
            m_animation.start();
    } else {
        showProgress(1);
    }
}

void AxisChartModel::setShown(bool shown)
{
    if (shown == m_shownOnScreen)
        return;
    m_shownOnScreen = shown;
    Q_EMIT shownChanged();
    if (shown && m_movePending) {
        // Cleared so that hiding and showing the chart again does not replay the move.
        m_movePending = false;
        m_animation.start();
    }
}

void AxisChartModel::showProgress(double progress)
{
    m_shown.resize(m_data.values.size());
    // From 40 to 100, progress 0.5 draws 70. setData() has already given m_from the length of the
    // values, so at(i) is in range.
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        m_shown[i] = m_from.at(i) + (m_data.values.at(i) - m_from.at(i)) * progress;
    buildShapes();
    Q_EMIT shapesChanged();
}

qreal AxisChartModel::slotX(double position, double positions) const
{
    if (positions <= 1)
        return m_width / 2;
    // Width 200 with 4 positions gives an inset of 25, a step of 50 and x = 25, 75, 125, 175.
    // Width 100 with 10 positions would give an inset of 5, so edgeInset raises it to 8.
    const qreal inset = qMax(m_width / positions / 2, edgeInset);
    return inset + position * slotStep(positions);
}

qreal AxisChartModel::slotStep(double positions) const
{
    if (positions <= 1)
        return m_width;
    const qreal inset = qMax(m_width / positions / 2, edgeInset);
    // A plot narrower than both insets gets step 0, not a negative one; nearestSlot() checks for
    // that before dividing.
    return qMax<qreal>(0, m_width - 2 * inset) / (positions - 1);
}

int AxisChartModel::nearestSlot(qreal x, double positions) const
{
    const qreal step = slotStep(positions);
    if (positions <= 1 || step <= 0)
        return 0;
    // With width 200 and 4 positions, x = 110 gives 1.7 and so slot 2. At x = 200 the result 3.5
    // rounds to 4, and the bound brings it back to 3.
    return qBound(0, int(std::lround((x - slotX(0, positions)) / step)), int(positions) - 1);
}

void AxisChartModel::setPlotWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    Q_EMIT plotSizeChanged();
    relayout();
    buildShapes();
    Q_EMIT shapesChanged();
}

void AxisChartModel::setPlotHeight(qreal height)
{
    if (qFuzzyCompare(height, m_height))
        return;
    m_height = height;
    Q_EMIT plotSizeChanged();
    relayout();
    buildShapes();
    Q_EMIT shapesChanged();
}

void AxisChartModel::setPositionLabelWidth(qreal width)
{
    if (qFuzzyCompare(width, m_positionLabelWidth))
        return;
    m_positionLabelWidth = width;
    Q_EMIT plotSizeChanged();
    relayout();
}

QString AxisChartModel::tooltipAt(int index) const
{
    return index >= 0 && index < m_data.tooltips.size() ? m_data.tooltips.at(index) : QString();
}

qreal AxisChartModel::yOf(double value) const
{
    const double range = m_data.maxValue - m_data.minValue;
    // Written as a negation so that NaN is caught as well as an empty or reversed range; all land
    // on the bottom edge.
    if (!(range > 0))
        return m_height;
    return m_height - (value - m_data.minValue) / range * m_height;
}

void AxisChartModel::relayout()
{
    m_valueLabels.clear();
    m_positionLabels.clear();
    if (m_height > 0) {
        // A height of 200 allows 5 labels; below 120 the minimum of 2 applies.
        const int maxCount = qMax(2, int(m_height / valueLabelSpacing));
        for (const double value : axisTicks(m_data.minValue, m_data.maxValue, maxCount))
            m_valueLabels.append(
                QVariantMap{{QStringLiteral("y"), yOf(value)}, {QStringLiteral("text"), axisValueText(value)}});
    }
    // positionLabel may be unset, and calling an empty std::function throws.
    if (m_width > 0 && m_data.positionLabel && !m_data.values.isEmpty()) {
        for (const double position : labelPositions())
            m_positionLabels.append(QVariantMap{{QStringLiteral("x"), xOf(position)},
                                                {QStringLiteral("text"), m_data.positionLabel(position)}});
    }
    Q_EMIT layoutChanged();
}
