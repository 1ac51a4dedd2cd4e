#pragma once

#include "core/view/axis_chart_model.h"

// One bar per value, from 0 to the value, each in the middle of an equal slot of the width (as
// the line chart's points, so that the two charts of the same months line up). Bars are
// barWidth wide with rounded corners; when they would not leave room between them, they become
// narrower.
class BarChartModel : public AxisChartModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state fills the chart")
    // SVG path data, in plot units.
    Q_PROPERTY(QString barsPath READ barsPath NOTIFY shapesChanged)

public:
    static constexpr qreal barWidth = 16;
    static constexpr qreal cornerRadius = 4;

    using AxisChartModel::AxisChartModel;

    QString barsPath() const { return m_barsPath; }

    // The bar whose slot holds x.
    int indexAt(qreal x, qreal y) const override;
    QPointF anchorAt(int index) const override;

    // The width the bars are drawn with.
    qreal drawnBarWidth() const;

protected:
    qreal xOf(double position) const override;
    QList<double> labelPositions() const override;
    void buildShapes() override;

private:
    QString m_barsPath;
};
