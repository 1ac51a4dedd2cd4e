import QtQuick
import QtQuick.Shapes
import Pennyloft

// A line chart over a LineChartModel: the line in `color`, 4 units wide with round ends, a dot
// on every value, the area under the line filled with the colour at 20 % opacity, and
// horizontal grid lines at the value labels.
AxisChart {
    id: chart

    property color color: ThemeController.primary
    readonly property LineChartModel lineModel: model as LineChartModel

    horizontalGrid: true

    // Shapes are drawn with multisampling, for smooth curves.
    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: Qt.rgba(chart.color.r, chart.color.g, chart.color.b, 0.2)
            strokeWidth: -1
            PathSvg { path: chart.lineModel ? chart.lineModel.areaPath : "" }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: chart.color
            strokeWidth: 4
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: chart.lineModel ? chart.lineModel.linePath : "" }
        }
        ShapePath {
            fillColor: chart.color
            strokeColor: ThemeController.surface
            strokeWidth: 1.5
            PathSvg { path: chart.lineModel ? chart.lineModel.dotsPath : "" }
        }
    }
}
