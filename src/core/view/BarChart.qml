import QtQuick
import QtQuick.Shapes
import Pennyloft

// A bar chart over a BarChartModel: bars in `color` with rounded corners, no grid lines.
AxisChart {
    id: chart

    property color color: ThemeController.chartBar
    readonly property BarChartModel barModel: model as BarChartModel

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: chart.color
            strokeWidth: -1
            PathSvg { path: chart.barModel ? chart.barModel.barsPath : "" }
        }
    }
}
