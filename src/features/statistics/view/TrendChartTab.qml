import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Statistics

// The second inner tab: the spending of every month as a line chart and as a bar chart.
Item {
    id: tab

    required property StatisticsDashboardPageState pageState
    readonly property int view: pageState.trendView

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.view === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "trendError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: tab.view === ContentView.Error
        text: tab.pageState.trendErrorText
    }
    Label {
        objectName: "trendEmpty"
        anchors.centerIn: parent
        visible: tab.view === ContentView.Empty
        text: "暂无历史趋势数据"
        color: ThemeController.secondaryText
        font.pixelSize: 16
    }

    Flickable {
        objectName: "trendScroll"
        anchors.fill: parent
        visible: tab.view === ContentView.Content
        contentHeight: charts.implicitHeight + 16 + ContentLayout.tabBarClearance
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: charts
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0

            Label {
                text: "月度支出趋势 (折线图)"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            LineChart {
                objectName: "lineChart"
                Layout.topMargin: 16
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                model: tab.pageState.lineChart
            }
            Label {
                Layout.topMargin: 48
                text: "月度支出对比 (柱状图)"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            BarChart {
                objectName: "barChart"
                Layout.topMargin: 16
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                model: tab.pageState.barChart
            }
        }
    }
}
