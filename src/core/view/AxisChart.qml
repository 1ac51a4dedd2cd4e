pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The frame of a chart with axes (LineChart, BarChart): value labels in the 44 units on the
// left, position labels 8 units below the plot, optional horizontal grid lines, and a tooltip
// over the value under the pointer. The chart's own drawing goes into the plot.
Item {
    id: chart

    property AxisChartModel model
    property bool horizontalGrid: false
    property int hoveredIndex: -1
    readonly property real reservedLeft: 44
    readonly property real labelGap: 8
    readonly property real labelSize: 12
    readonly property color labelColor: ThemeController.secondaryText
    default property alias drawing: plot.data

    Item {
        id: plot
        objectName: chart.objectName ? chart.objectName + "Plot" : ""
        x: chart.reservedLeft
        y: 10
        width: Math.max(0, chart.width - x - 14)
        height: Math.max(0, chart.height - y - chart.labelGap - chart.labelSize - 6)
    }
    Binding { target: chart.model; property: "plotWidth"; value: plot.width; when: chart.model !== null }
    Binding { target: chart.model; property: "plotHeight"; value: plot.height; when: chart.model !== null }
    Binding { target: chart.model; property: "shown"; value: chart.visible; when: chart.model !== null }

    Repeater {
        model: chart.horizontalGrid && chart.model ? chart.model.valueLabels : []
        delegate: Rectangle {
            required property var modelData
            x: plot.x
            y: plot.y + modelData.y
            width: plot.width
            height: 1
            color: chart.Material.dividerColor
            z: -1
        }
    }

    Repeater {
        model: chart.model ? chart.model.valueLabels : []
        delegate: Label {
            required property var modelData
            x: 0
            y: plot.y + modelData.y - height / 2
            width: chart.reservedLeft - 6
            horizontalAlignment: Text.AlignRight
            text: modelData.text
            font.pixelSize: chart.labelSize
            color: chart.labelColor
        }
    }

    Repeater {
        model: chart.model ? chart.model.positionLabels : []
        delegate: Label {
            required property var modelData
            x: plot.x + modelData.x - width / 2
            y: plot.y + plot.height + chart.labelGap
            text: modelData.text
            font.pixelSize: chart.labelSize
            color: chart.labelColor
        }
    }

    MouseArea {
        x: plot.x
        y: 0
        width: plot.width
        height: chart.height
        hoverEnabled: true
        onPositionChanged: mouse => chart.hoveredIndex = chart.model ? chart.model.indexAt(mouse.x, mouse.y - plot.y) : -1
        onPressed: mouse => chart.hoveredIndex = chart.model ? chart.model.indexAt(mouse.x, mouse.y - plot.y) : -1
        onExited: chart.hoveredIndex = -1
        onCanceled: chart.hoveredIndex = -1
    }

    // The tooltip: above the value, kept inside the chart.
    Rectangle {
        id: tooltip
        objectName: chart.objectName ? chart.objectName + "Tooltip" : ""
        readonly property point anchor: chart.model && chart.hoveredIndex >= 0
                                        ? chart.model.anchorAt(chart.hoveredIndex) : Qt.point(0, 0)
        visible: chart.hoveredIndex >= 0 && tip.text !== ""
        x: Math.max(0, Math.min(chart.width - width, plot.x + anchor.x - width / 2))
        y: Math.max(0, plot.y + anchor.y - height - 10)
        width: tip.implicitWidth + 16
        height: tip.implicitHeight + 10
        radius: 8
        color: ThemeController.tooltip
        z: 10
        Label {
            id: tip
            anchors.centerIn: parent
            text: chart.model && chart.hoveredIndex >= 0 ? chart.model.tooltipAt(chart.hoveredIndex) : ""
            font.pixelSize: 12
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            color: ThemeController.tooltipText
        }
    }
}
