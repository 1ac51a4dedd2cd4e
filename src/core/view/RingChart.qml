pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Pennyloft

// A ring chart: the sections of a RingChartModel around a free centre, a gap between
// neighbours, each section's label written inside it. The touched section reaches further out
// and writes its label larger; changes of either animate.
//
// Touching: the pointer over a section touches it (hovering, pressing, dragging, releasing a
// tap — so a clicked section stays touched); leaving the chart, ending a drag or a long press,
// or a cancelled press touch nothing (-1). The chart reports each of these through touched();
// whoever owns touchedIndex decides.
Item {
    id: chart

    property RingChartModel model
    property int touchedIndex: -1
    property real centreRadius: 50
    property real radius: 100
    property real touchedRadius: 110
    property real gap: 2
    property real labelSize: 14
    property real touchedLabelSize: 20
    property int animationMs: 150

    signal touched(int index)

    readonly property real centreX: width / 2
    readonly property real centreY: height / 2

    function degrees(radians) { return radians * 180 / Math.PI; }
    function sectionUnder(x, y) {
        return model ? model.sectionAt(x - centreX, y - centreY, centreRadius, radius, touchedRadius,
                                       touchedIndex, gap)
                     : -1;
    }

    // Shapes are drawn with multisampling, for smooth arcs.
    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        Repeater {
            model: chart.model
            delegate: Shape {
                id: section

                required property int index
                required property real startAngle
                required property real sweepAngle
                required property color sectionColor

                readonly property bool touched: index === chart.touchedIndex
                property real outer: touched ? chart.touchedRadius : chart.radius
                Behavior on outer { NumberAnimation { duration: chart.animationMs; easing.type: Easing.Linear } }

                // The edges run parallel to the section's boundaries, gap / 2 inside them, so the
                // gap is as wide at the centre as at the rim; a lone section has no edges.
                readonly property bool alone: chart.model.count === 1
                readonly property real outerInset: alone ? 0 : chart.degrees(Math.asin(Math.min(1, chart.gap / 2 / outer)))
                readonly property real innerInset: alone ? 0 : chart.degrees(Math.asin(Math.min(1, chart.gap / 2 / chart.centreRadius)))
                readonly property real outerSweep: sweepAngle - 2 * outerInset
                readonly property real innerSweep: Math.max(0, sweepAngle - 2 * innerInset)

                anchors.fill: parent
                visible: outerSweep > 0
                containsMode: Shape.FillContains

                ShapePath {
                    fillColor: section.sectionColor
                    strokeWidth: -1
                    fillRule: ShapePath.WindingFill
                    PathAngleArc {
                        centerX: chart.centreX
                        centerY: chart.centreY
                        radiusX: section.outer
                        radiusY: section.outer
                        startAngle: section.startAngle + section.outerInset
                        sweepAngle: section.outerSweep
                    }
                    PathAngleArc {
                        moveToStart: false
                        centerX: chart.centreX
                        centerY: chart.centreY
                        radiusX: chart.centreRadius
                        radiusY: chart.centreRadius
                        startAngle: section.startAngle + section.sweepAngle - section.innerInset
                        sweepAngle: -section.innerSweep
                    }
                }
            }
        }
    }

    Repeater {
        model: chart.model
        delegate: Text {
            id: sectionLabel

            required property int index
            required property real startAngle
            required property real sweepAngle
            required property string label

            readonly property bool touched: index === chart.touchedIndex
            property real outer: touched ? chart.touchedRadius : chart.radius
            Behavior on outer { NumberAnimation { duration: chart.animationMs; easing.type: Easing.Linear } }
            readonly property real middle: (startAngle + sweepAngle / 2) * Math.PI / 180
            readonly property real distance: (chart.centreRadius + outer) / 2
            // A label longer than its section's arc would lie across its neighbours: it shows
            // only while its section is touched.
            readonly property bool fits: sweepAngle * Math.PI / 180 * distance >= implicitWidth + 4

            objectName: "ringLabel_" + index
            x: chart.centreX + distance * Math.cos(middle) - width / 2
            y: chart.centreY + distance * Math.sin(middle) - height / 2
            visible: fits || touched
            text: sectionLabel.label
            color: ThemeController.onFilled
            font.pixelSize: chart.labelSize
            font.weight: Font.Bold
            scale: touched ? chart.touchedLabelSize / chart.labelSize : 1
            Behavior on scale { NumberAnimation { duration: chart.animationMs; easing.type: Easing.Linear } }
            layer.enabled: true
            layer.effect: DropShadow {
                radius: 2
                samples: 5
                color: Qt.rgba(0, 0, 0, 0.26)
            }
        }
    }

    MouseArea {
        id: pointer

        property point pressedAt
        property bool longPressed: false

        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: mouse => chart.touched(chart.sectionUnder(mouse.x, mouse.y))
        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y);
            longPressed = false;
            chart.touched(chart.sectionUnder(mouse.x, mouse.y));
        }
        onPressAndHold: longPressed = true
        onReleased: mouse => {
            const dragged = Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) > Qt.styleHints.startDragDistance;
            chart.touched(dragged || longPressed ? -1 : chart.sectionUnder(mouse.x, mouse.y));
        }
        onCanceled: chart.touched(-1)
        onExited: chart.touched(-1)
    }
}
