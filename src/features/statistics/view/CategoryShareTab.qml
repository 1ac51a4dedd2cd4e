import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Statistics

// The first inner tab: the month selector, the ring chart of the month's spending per
// category, and its legend — below the chart, or beside it where the window has room.
Item {
    id: tab

    required property StatisticsDashboardPageState pageState
    readonly property int view: pageState.categoryView

    function openPicker() {
        picker.openAt(pageState.pickerInitialDate, pageState.pickerEarliestDate, pageState.pickerLatestDate);
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.view === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "categoryError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: tab.view === ContentView.Error
        text: tab.pageState.categoryErrorText
    }

    GridLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 0
        columns: ContentLayout.columns(width, 2)
        rowSpacing: 16
        columnSpacing: 16
        visible: tab.view === ContentView.Empty || tab.view === ContentView.Content

        // Each of the chart and its legend, side by side.
        readonly property real columnWidth: (width - columnSpacing * (columns - 1)) / columns

        MonthSelector {
            objectName: "monthSelector"
            Layout.fillWidth: true
            Layout.columnSpan: content.columns
            pageState: tab.pageState
            onPickerRequested: tab.openPicker()
        }

        Item {
            objectName: "categoryEmpty"
            visible: tab.view === ContentView.Empty
            Layout.columnSpan: content.columns
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                // Centred in the space above the floating tab bar.
                anchors.verticalCenterOffset: -44
                spacing: 12
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "pie_chart_outline"; size: 48; color: ThemeController.secondaryText }
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "该月份暂无支出记录"; color: ThemeController.secondaryText; font.pixelSize: 16 }
            }
        }

        RingChart {
            objectName: "ringChart"
            visible: tab.view === ContentView.Content
            Layout.preferredWidth: content.columnWidth
            Layout.preferredHeight: size
            Layout.alignment: Qt.AlignTop
            // Beside its legend the ring grows with the room it has; above it, it keeps a
            // phone's size.
            readonly property real size: content.columns > 1 ? Math.min(content.columnWidth, 460) : 280
            radius: content.columns > 1 ? size * 0.36 : 100
            centreRadius: radius / 2
            touchedRadius: radius * 1.1
            model: tab.pageState.sections
            touchedIndex: tab.pageState.touchedIndex
            onTouched: index => tab.pageState.touchedIndex = index
        }

        ListView {
            objectName: "legend"
            visible: tab.view === ContentView.Content
            Layout.preferredWidth: content.columnWidth
            Layout.fillHeight: true
            clip: true
            // Room to scroll the last rows above the floating tab bar.
            bottomMargin: ContentLayout.tabBarClearance
            model: tab.pageState.sections
            delegate: Item {
                id: row
                required property string name
                required property string valueText
                required property color sectionColor
                objectName: "legendRow_" + name
                width: ListView.view.width
                height: 48
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 14
                    Rectangle { implicitWidth: 24; implicitHeight: 24; radius: 12; color: row.sectionColor }
                    Label {
                        Layout.fillWidth: true
                        text: row.name
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "legendAmount_" + row.name
                        text: row.valueText
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onPicked: date => tab.pageState.showMonthOf(date)
    }
}
