import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Statistics

// The statistics tab: one month's spending by category on the first inner tab, the spending
// of every month on the second.
AppPage {
    id: page
    objectName: "statisticsPage"

    // The legend goes beside the ring chart where there is room; the inner tab bar spans the
    // same width as the content under it.
    maxContentWidth: twoColumnWidth

    StatisticsDashboardPageState {
        id: pageState
    }

    // A location such as "/statistics?tab=1", "/statistics?month=2020-01" or
    // "/statistics?dialog=picker" opens a tab, a month or the date picker straight away, so
    // that every state of the screen can be reached by its address.
    Component.onCompleted: {
        const query = page.routeEntry.query || {};
        if (query.tab === "1")
            pageState.currentTab = 1;
        if (query.month)
            pageState.showMonthOf(query.month + "-01");
        if (query.dialog === "picker")
            categoryTab.openPicker();
    }

    header: ColumnLayout {
        spacing: 0
        // The title bar and the inner tab bar line up with the content below them.
        PageHeader {
            Layout.fillWidth: true
            Layout.leftMargin: page.sideInset
            Layout.rightMargin: page.sideInset
            title: "统计数据"
            showBack: false
        }
        TabBar {
            id: tabs
            objectName: "statisticsTabBar"
            Layout.fillWidth: true
            Layout.leftMargin: page.sideInset
            Layout.rightMargin: page.sideInset
            currentIndex: pageState.currentTab
            onCurrentIndexChanged: pageState.currentTab = currentIndex
            Material.background: "transparent"
            Repeater {
                model: [{ name: "pieTab", icon: "pie_chart", text: "月度分类占比" },
                        { name: "trendTab", icon: "show_chart", text: "历史月度趋势" }]
                delegate: TabButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    readonly property color tint: checked ? ThemeController.primary : ThemeController.secondaryText
                    contentItem: CentredRow {
                        spacing: 6
                        Icon { name: tabButton.modelData.icon; size: 20; color: tabButton.tint; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            text: tabButton.modelData.text
                            font.pixelSize: 15
                            color: tabButton.tint
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: pageState.currentTab

        CategoryShareTab {
            id: categoryTab
            pageState: pageState
        }
        TrendChartTab {
            pageState: pageState
        }
    }
}
