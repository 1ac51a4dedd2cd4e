#pragma once

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What a chart with a value axis on the left and labelled positions along the bottom draws
// (LineChart.qml, BarChart.qml): value labels at a readable spacing, position labels that do
// not run into one another, the shapes of the values, and which value the pointer is over.
// Everything is in the units of the plot, whose size QML sets; y grows downwards.
//
// New values do not jump: the shapes move from the old values to the new ones over 150 ms,
// linearly. The labels take their new places at once. Values that arrive while the chart is not
// shown (a screen above it, another tab) wait for it: the move starts when it is shown again.
class AxisChartModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state fills the chart")
    Q_PROPERTY(qreal plotWidth READ plotWidth WRITE setPlotWidth NOTIFY plotSizeChanged)
    Q_PROPERTY(qreal plotHeight READ plotHeight WRITE setPlotHeight NOTIFY plotSizeChanged)
    // The room a position label needs; labels that would be closer skip positions.
    Q_PROPERTY(qreal positionLabelWidth READ positionLabelWidth WRITE setPositionLabelWidth NOTIFY plotSizeChanged)
    // Whether the chart is on screen; QML keeps it up to date.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(int count READ count NOTIFY layoutChanged)
    // {y, text} for each value label; the line chart draws its grid lines there too.
    Q_PROPERTY(QVariantList valueLabels READ valueLabels NOTIFY layoutChanged)
    // {x, text} for each labelled position.
    Q_PROPERTY(QVariantList positionLabels READ positionLabels NOTIFY layoutChanged)

public:
    struct Data
    {
        QList<double> values; // the value at position 0, 1, 2 …
        double minValue = 0; // the value axis runs from here …
        double maxValue = 1; // … to here
        double positionEnd = 1; // a line chart's horizontal axis runs from position 0 to here
        std::function<QString(double position)> positionLabel;
        QStringList tooltips; // one per value
    };

    explicit AxisChartModel(QObject *parent = nullptr);

    void setData(Data data);
    const Data &data() const { return m_data; }
    // The values as drawn at this moment: on their way from the previous values to data().
    const QList<double> &shownValues() const { return m_shown; }
    // 0 draws new values at once.
    void setAnimationDuration(int ms) { m_animation.setDuration(ms); }

    qreal plotWidth() const { return m_width; }
    void setPlotWidth(qreal width);
    qreal plotHeight() const { return m_height; }
    void setPlotHeight(qreal height);
    qreal positionLabelWidth() const { return m_positionLabelWidth; }
    void setPositionLabelWidth(qreal width);
    bool shown() const { return m_shownOnScreen; }
    void setShown(bool shown);

    int count() const { return int(m_data.values.size()); }
    QVariantList valueLabels() const { return m_valueLabels; }
    QVariantList positionLabels() const { return m_positionLabels; }

    // The value the pointer at (x, y) is over, or -1.
    Q_INVOKABLE virtual int indexAt(qreal x, qreal y) const = 0;
    // Where a tooltip for the value points.
    Q_INVOKABLE virtual QPointF anchorAt(int index) const = 0;
    Q_INVOKABLE QString tooltipAt(int index) const;

    qreal yOf(double value) const;

Q_SIGNALS:
    void plotSizeChanged();
    void shownChanged();
    void layoutChanged();
    void shapesChanged();

protected:
    virtual qreal xOf(double position) const = 0;
    // The line chart and the bar chart share their horizontal layout, so that charts of the
    // same months line up: `positions` positions in the middle of equal slots of the plot's width,
    // but never closer to its edges than edgeInset, so that a dot at either end is drawn whole.
    static constexpr qreal edgeInset = 8;
    qreal slotX(double position, double positions) const;
    // The distance between two neighbouring positions.
    qreal slotStep(double positions) const;
    // The position whose x is nearest to x.
    int nearestSlot(qreal x, double positions) const;
    virtual QList<double> labelPositions() const = 0;
    // Rebuilds the shapes from shownValues().
    virtual void buildShapes() = 0;

private:
    void relayout();
    void showProgress(double progress);

    Data m_data;
    QList<double> m_from;
    QList<double> m_shown;
    QVariantAnimation m_animation;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_positionLabelWidth = 28;
    bool m_shownOnScreen = true;
    bool m_movePending = false; // new values arrived while not shown
    QVariantList m_valueLabels;
    QVariantList m_positionLabels;
};
