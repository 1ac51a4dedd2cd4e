/*
 * Checks the chart models without drawing: values go in, and angles, coordinates, SVG path text
 * and label lists are read back. The line and bar tests share monthsData(), and one test drives
 * both models through their common base to compare positions. Geometry depends on the plot size,
 * so width and height are set before any coordinate is read. An animation duration of 0 makes
 * values arrive at once; the tests about movement raise it to 150 after the starting values are in
 * place.
 */
#include "core/view/bar_chart_model.h"
#include "core/view/chart_scale.h"
#include "core/view/line_chart_model.h"
#include "core/view/ring_chart_model.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Labels each section with its own value as text, since the ring tests look at values and angles
// alone.
QList<RingChartModel::Section> sectionsOf(const QList<double> &values)
{
    QList<RingChartModel::Section> sections;
    for (const double value : values)
        sections.append({.value = value, .label = QString::number(value)});
    return sections;
}

// The y coordinates of every point and control point of SVG path data.
QList<double> yCoordinates(const QString &path)
{
    QList<double> ys;
    // Matches "-3" as well as "262.50" and passes over command letters, so "L262.50 200.00" gives
    // two numbers. Being static, the pattern is compiled once.
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    auto matches = number.globalMatch(path);
    for (int i = 0; matches.hasNext(); ++i) {
        const double value = matches.next().captured().toDouble();
        // Coordinates come as x, y pairs, so the odd positions, counted from 0, are the y values.
        // This holds while every path command takes whole pairs; an arc or a horizontal line
        // command would shift the count.
        if (i % 2 == 1)
            ys.append(value);
    }
    return ys;
}

// One month per value, at positions 0, 1, 2 and so on, with the value axis running from 0 to top.
AxisChartModel::Data monthsData(const QList<double> &values, double top)
{
    QStringList tooltips;
    for (const double value : values)
        tooltips.append(QString::number(value));
    // positionEnd is the position of the last value: four values give 3, and an empty list gives 0
    // instead of -1.
    return {.values = values,
            .minValue = 0,
            .maxValue = top,
            .positionEnd = values.size() >= 2 ? values.size() - 1.0 : 0.0,
            .positionLabel =
                [count = values.size()](double position) {
                    // The count is captured by value, so the callback stays valid after the list
                    // is gone. Positions from the count onwards get no text, and fractions are
                    // cut: with four values, 2.7 reads "2".
                    return position < count ? QString::number(int(position)) : QString();
                },
            .tooltips = tooltips};
}

} // namespace

// The charts' geometry: which ring section a point is over, the scales and labels of the line
// and bar charts, the smooth line, and how new values arrive.
class TestChartModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points are offsets from the centre with y growing downwards, so (0, -75) is twelve o'clock.
    void ringSectionUnderAPoint_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("touched");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("section");

        // 50, 30, 20 run clockwise from twelve o'clock: 0 to 180°, 180° to 288°, 288° to 360°.
        const QList<double> shares{50, 30, 20};
        QTest::newRow("first section, at three o'clock") << shares << -1 << QPointF(75, 0) << 0;
        QTest::newRow("second section, at nine o'clock") << shares << -1 << QPointF(-75, 0) << 1;
        // About 72 from the centre and 326° clockwise from twelve o'clock, which falls into 288°
        // to 360°.
        QTest::newRow("third section, towards eleven o'clock") << shares << -1 << QPointF(-40, -60) << 2;
        QTest::newRow("the free centre") << shares << -1 << QPointF(20, 10) << -1;
        QTest::newRow("beyond the rim") << shares << -1 << QPointF(105, 0) << -1;
        // At 105 the point is past the normal rim of 100 but within the 110 of a touched section,
        // so it counts while section 0 is the touched one and misses in the next row.
        QTest::newRow("the touched section reaches further") << shares << 0 << QPointF(105, 0) << 0;
        QTest::newRow("only the touched one") << shares << 1 << QPointF(105, 0) << -1;
        QTest::newRow("the gap at twelve o'clock") << shares << -1 << QPointF(0, -75) << -1;
        // The gap of 2 reaches 1 to each side of a boundary: an offset of 0.5 is inside it, the
        // 1.5 of the next row is not.
        QTest::newRow("the gap at six o'clock") << shares << -1 << QPointF(0.5, 75) << -1;
        QTest::newRow("just beside the gap") << shares << -1 << QPointF(1.5, -75) << 0;
        // A single section meets itself at twelve o'clock and has no neighbour to be kept apart
        // from, so the point that falls into the gap above belongs to it.
        QTest::newRow("a lone section has no gap") << QList<double>{10} << -1 << QPointF(0, -75) << 0;
        QTest::newRow("no sections") << QList<double>{} << -1 << QPointF(75, 0) << -1;
    }
    void ringSectionUnderAPoint()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, touched);
        QFETCH(QPointF, point);
        QFETCH(int, section);

        RingChartModel ring;
        ring.setSections(sectionsOf(values));
        // The numbers are the inner radius 50, the rim 100, the rim 110 of the touched section and
        // the gap 2; a touched index of -1 means none.
        QCOMPARE(ring.sectionAt(point.x(), point.y(), 50, 100, 110, touched, 2), section);
    }

    // Degrees count clockwise from three o'clock, so a ring beginning at the top starts at -90.
    // Each sweep is the value's share of the total, 30 of 100 being 108°, and each start is the
    // previous start plus its sweep: 90 + 108 = 198.
    void ringAnglesFollowTheValues()
    {
        RingChartModel ring;
        ring.setSections(sectionsOf({50, 30, 20}));
        QCOMPARE(ring.startAngle(0), -90.0);
        QCOMPARE(ring.sweepAngle(0), 180.0);
        QCOMPARE(ring.startAngle(1), 90.0);
        QCOMPARE(ring.sweepAngle(1), 108.0);
        QCOMPARE(ring.startAngle(2), 198.0);
        QCOMPARE(ring.sweepAngle(2), 72.0);
    }

    // Sections that stay are changed in place, so the chart animates them instead of
    // drawing them anew.
    void ringRowsChangeInPlace()
    {
        RingChartModel ring;
        // Follows the model's signals through all the updates below and turns inconsistent row
        // changes into test failures.
        QAbstractItemModelTester tester(&ring, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ring.setSections(sectionsOf({50, 30, 20}));
        // The spies are created after the first setSections(), so they count the later updates
        // alone.
        QSignalSpy reset(&ring, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&ring, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&ring, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&ring, &QAbstractItemModel::rowsRemoved);

        // All three existing rows report a change although just the first has a new value: the
        // total grows from 100 to 120, so the shares shift too, 30 going from 108° to 90°.
        ring.setSections(sectionsOf({60, 30, 20, 10}));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(inserted.size(), 1);
        // Three rows leave in a single removal signal, and the remaining section fills the whole
        // circle.
        ring.setSections(sectionsOf({60}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(ring.rowCount(), 1);
        QCOMPARE(ring.sweepAngle(0), 360.0);
        QCOMPARE(reset.size(), 0);
    }

    // The rows fit a step of range / maxCount rounded up to 1, 2 or 5 times a power of ten: 360 /
    // 5 = 72 becomes 100, and 54000 / 5 = 10800 becomes 20000. maxCount therefore bounds the
    // intervals and not the labels, as 100 / 5 = 20 yields six ticks. The last tick may stay below
    // the maximum.
    void valueLabelsAtReadableSteps_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QList<double>>("ticks");

        QTest::newRow("a top of 360") << 0.0 << 360.0 << 5 << QList<double>{0, 100, 200, 300};
        QTest::newRow("the empty chart's 100") << 0.0 << 100.0 << 5 << QList<double>{0, 20, 40, 60, 80, 100};
        QTest::newRow("small amounts") << 0.0 << 1.2 << 6 << QList<double>{0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
        QTest::newRow("below zero") << -50.0 << 120.0 << 4 << QList<double>{-50, 0, 50, 100};
        QTest::newRow("large amounts") << 0.0 << 54000.0 << 5 << QList<double>{0, 20000, 40000};
        // No step can be derived from a range of zero, so the list is empty and does not even hold
        // a 0.
        QTest::newRow("no range") << 0.0 << 0.0 << 5 << QList<double>{};
    }
    void valueLabelsAtReadableSteps()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, maxCount);
        QFETCH(QList<double>, ticks);

        const QList<double> actual = axisTicks(min, max, maxCount);
        // The sizes are compared first because the loop indexes the actual list by the expected
        // count; a failed QCOMPARE leaves the test before that can run past the end.
        QCOMPARE(actual.size(), ticks.size());
        // A fixed tolerance, because multiples of steps such as 0.2 are not exact in binary.
        for (qsizetype i = 0; i < ticks.size(); ++i)
            QVERIFY2(qAbs(actual.at(i) - ticks.at(i)) < 1e-9, qPrintable(QString::number(actual.at(i))));
    }

    void valueLabelTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 2500.0 << "2500";
        QTest::newRow("fraction") << 0.25 << "0.25";
        // Three times 0.2 gives this value in binary; the rounding tail must not reach the label.
        QTest::newRow("a step of 0.2") << 0.6000000000000001 << "0.6";
        // From 10000 on, values are written in units of 万 (ten thousand), and a whole number of
        // them drops the decimal. The size decides, not the sign, so -30000 is shortened as well.
        QTest::newRow("ten thousand") << 10000.0 << "1万";
        QTest::newRow("in 万 with one decimal") << 12000.0 << "1.2万";
        QTest::newRow("negative") << -30000.0 << "-3万";
    }
    void valueLabelTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(axisValueText(value), text);
    }

    // A single month: a dot and no line, in the middle of the plot, where its bar stands.
    void lineWithOneValueIsADot()
    {
        LineChartModel line;
        line.setAnimationDuration(0);
        line.setPlotWidth(400);
        line.setPlotHeight(200);
        line.setData(monthsData({300}, 360));

        QCOMPARE(line.linePath(), QString());
        QCOMPARE(line.areaPath(), QString());
        // Every dot starts with its own move command, so counting M counts the dots.
        QCOMPARE(line.dotsPath().count(u'M'), 1);
        // Half of the width is 200, and 300 of 360 takes five sixths of the height, which puts the
        // dot about 33.3 below the top.
        QCOMPARE(line.anchorAt(0), QPointF(200, 200 - 300.0 / 360 * 200));
        QCOMPARE(line.positionLabels().size(), 1);
        QCOMPARE(line.positionLabels().at(0).toMap().value("x").toDouble(), 200.0);
    }

    // The curve through 0, 300, 0, 300 rises and falls between the values, never below the
    // axis nor above the peaks; the area closes along the axis.
    void smoothLineStaysBetweenItsValues()
    {
        LineChartModel line;
        line.setAnimationDuration(0);
        line.setPlotWidth(300);
        line.setPlotHeight(200);
        line.setData(monthsData({0, 300, 0, 300}, 360));

        // One cubic segment joins each pair of neighbours, so four values need three.
        QCOMPARE(line.linePath().count(u'C'), 3);
        // y grows downwards: the peak has the smallest y, about 33.3, and the axis lies at 200.
        // Control points are checked along with the points, which keeps the whole curve between
        // the two.
        const double peak = line.yOf(300);
        // The path writes coordinates with two decimals.
        for (const double y : yCoordinates(line.linePath()))
            QVERIFY2(y >= peak - 0.01 && y <= 200 + 0.01, qPrintable(QString::number(y)));
        // Four values split 300 into slots of 75, so the outer points stand at 37.5 and 262.5, and
        // the area returns along the axis between them.
        QVERIFY(line.areaPath().endsWith(QStringLiteral("L262.50 200.00L37.50 200.00Z")));
    }

    void lineLabelsSkipPositionsWhenCrowded()
    {
        LineChartModel line;
        line.setPlotWidth(200);
        line.setPlotHeight(200);
        // The parentheses matter: this is 25 values of 10, whereas braces would make a list of the
        // two values 25 and 10.
        line.setData(monthsData(QList<double>(25, 10), 12));
        QStringList texts;
        for (const QVariant &label : line.positionLabels())
            texts.append(label.toMap().value("text").toString());
        // 24 gaps of 8.3 units: a label needs 28, so every fourth position is labelled.
        QCOMPARE(texts, (QStringList{"0", "4", "8", "12", "16", "20", "24"}));
    }

    void lineTooltipFollowsTheNearestValue()
    {
        LineChartModel line;
        line.setAnimationDuration(0);
        line.setPlotWidth(300);
        line.setPlotHeight(200);
        line.setData(monthsData({10, 20, 30, 40}, 48));
        QCOMPARE(line.indexAt(0, 50), 0);
        // The points stand at 37.5, 112.5, 187.5 and 262.5, so the switch from index 1 to 2 lies
        // at 150, between this probe and the next.
        QCOMPARE(line.indexAt(140, 50), 1);
        QCOMPARE(line.indexAt(160, 50), 2);
        // Beyond the width of 300 there is no nearest value, while x = 0, left of the first point
        // but inside the plot, still finds index 0.
        QCOMPARE(line.indexAt(360, 50), -1);
        QCOMPARE(line.tooltipAt(2), "30");
        QCOMPARE(line.tooltipAt(4), QString());
    }

    // Each bar stands in the middle of an equal slot of the width; with many of them they get
    // narrower instead of overlapping.
    void barsAreSpreadEvenly()
    {
        BarChartModel bars;
        bars.setAnimationDuration(0);
        bars.setPlotWidth(200);
        bars.setPlotHeight(100);
        bars.setData(monthsData({100, 50, 0}, 120));
        // The slots are 66.7 wide and 0.6 of that would be 40, yet the bar is held at 16.
        QCOMPARE(bars.drawnBarWidth(), 16.0);
        QCOMPARE(bars.anchorAt(0), QPointF(200.0 / 6, 100 - 100.0 / 120 * 100));
        QCOMPARE(bars.anchorAt(1).x(), 100.0);
        QCOMPARE(bars.anchorAt(2), QPointF(1000.0 / 6, 100));
        // The bar of 0 has no shape.
        QCOMPARE(bars.barsPath().count(u'M'), 2);
        // The first slot ends at 66.67, so 66 and 67 fall on different sides of the border.
        QCOMPARE(bars.indexAt(66, 50), 0);
        QCOMPARE(bars.indexAt(67, 50), 1);
        QCOMPARE(bars.indexAt(199, 50), 2);

        // Thirty equal slots of 10 would put the first centre at 5, closer to the edge than the
        // inset of 8. The step is therefore 284 / 29, about 9.79, and the bars shrink to about
        // 5.88.
        bars.setPlotWidth(300);
        bars.setData(monthsData(QList<double>(30, 10), 12));
        // The ends keep their inset: 29 steps share 300 - 2 × 8.
        QCOMPARE(bars.drawnBarWidth(), 0.6 * (300.0 - 16) / 29);
    }

    // Values that change while the chart is not on screen (a screen above it) keep the old
    // shapes until it is shown again, and then move.
    void valuesChangedOffScreenMoveWhenShown()
    {
        LineChartModel line;
        line.setPlotWidth(300);
        line.setPlotHeight(200);
        // Puts 100 and 50 in place at once, so the later change has a settled start.
        line.setAnimationDuration(0);
        line.setData(monthsData({100, 50}, 120));
        line.setAnimationDuration(150);
        line.setShown(false);
        line.setData(monthsData({200, 80}, 240));
        // Twice the animation time: had the hidden chart started moving, it would have reached the
        // new values by now.
        QTest::qWait(300);
        QCOMPARE(line.shownValues(), (QList<double>{100, 50}));
        line.setShown(true);
        // The event loop has not run since setShown(), so the movement still stands at its start;
        // QTRY_COMPARE then runs the loop until the new values are reached.
        QCOMPARE(line.shownValues(), (QList<double>{100, 50}));
        QTRY_COMPARE(line.shownValues(), (QList<double>{200, 80}));
    }

    // The line's points and the bars of the same months stand at the same places, and the first
    // and last dots lie wholly inside the plot, whatever the number of months.
    void lineAndBarsLineUp_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<qreal>("width");
        QTest::newRow("one month") << 1 << 300.0;
        QTest::newRow("two months") << 2 << 300.0;
        QTest::newRow("a year") << 12 << 640.0;
        // Slots of about 4.2 would put the first centre at 2.1, so this row depends on the inset
        // at the ends, unlike the year on 640 with its first centre at 26.7.
        QTest::newRow("eight years, narrow") << 96 << 400.0;
    }
    void lineAndBarsLineUp()
    {
        QFETCH(int, months);
        QFETCH(qreal, width);
        LineChartModel line;
        BarChartModel bars;
        // The casts give the list one element type, and the shared loop guarantees both models the
        // same input in the same order.
        for (AxisChartModel *chart : {static_cast<AxisChartModel *>(&line), static_cast<AxisChartModel *>(&bars)}) {
            chart->setAnimationDuration(0);
            chart->setPlotWidth(width);
            chart->setPlotHeight(200);
            chart->setData(monthsData(QList<double>(months, 10), 12));
        }
        for (int i = 0; i < months; ++i)
            QCOMPARE(line.anchorAt(i).x(), bars.anchorAt(i).x());
        QVERIFY(line.anchorAt(0).x() - LineChartModel::dotRadius >= 0);
        QVERIFY(line.anchorAt(months - 1).x() + LineChartModel::dotRadius <= width);
        const auto labelXs = [](const AxisChartModel &chart) {
            QList<double> xs;
            for (const QVariant &label : chart.positionLabels())
                xs.append(label.toMap().value("x").toDouble());
            return xs;
        };
        // Comparing whole lists also shows that both charts leave out the same labels when months
        // are crowded.
        QCOMPARE(labelXs(line), labelXs(bars));
    }

    // New values move from the old ones; values without a predecessor grow from 0.
    void newValuesAnimate()
    {
        LineChartModel line;
        line.setPlotWidth(300);
        line.setPlotHeight(200);
        line.setAnimationDuration(0);
        line.setData(monthsData({100}, 120));
        line.setAnimationDuration(150);
        line.setData(monthsData({200, 50}, 240));
        // Read before the event loop runs again, so these are the starting values: the old 100 for
        // index 0, and 0 for index 1, which had none.
        QCOMPARE(line.shownValues(), (QList<double>{100, 0}));
        QTRY_COMPARE(line.shownValues(), (QList<double>{200, 50}));
    }
};

QTEST_MAIN(TestChartModels)
#include "tst_chart_models.moc"
