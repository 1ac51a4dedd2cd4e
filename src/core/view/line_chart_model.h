#pragma once

#include "core/view/axis_chart_model.h"

// A line through the values at positions 0, 1, 2 … across a horizontal axis from 0 to
// Data::positionEnd: drawn as a smooth curve when there are two values or more (one that never
// swings beyond its neighbours, so it stays above the axis when the values do), with a dot on
// every value and the area between the line and the value 0 to fill.
class LineChartModel : public AxisChartModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state fills the chart")
    // SVG path data, in plot units.
    Q_PROPERTY(QString linePath READ linePath NOTIFY shapesChanged)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY shapesChanged)
    Q_PROPERTY(QString dotsPath READ dotsPath NOTIFY shapesChanged)

public:
    static constexpr qreal dotRadius = 4;

    using AxisChartModel::AxisChartModel;

    QString linePath() const { return m_linePath; }
    QString areaPath() const { return m_areaPath; }
    QString dotsPath() const { return m_dotsPath; }

    // The value nearest to x, when x is within half the distance between two values of it.
    int indexAt(qreal x, qreal y) const override;
    QPointF anchorAt(int index) const override;

protected:
    qreal xOf(double position) const override;
    QList<double> labelPositions() const override;
    void buildShapes() override;

private:
    // Positions 0 to Data::positionEnd, each in a slot of its own.
    double slotCount() const;

    QString m_linePath;
    QString m_areaPath;
    QString m_dotsPath;
};
