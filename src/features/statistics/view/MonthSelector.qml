import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Statistics

// The month selector: the previous month, the month's name (which opens the date picker) and
// the next month, which stops at the current month.
Rectangle {
    id: selector

    required property StatisticsDashboardPageState pageState
    signal pickerRequested()

    implicitHeight: 56
    radius: 16
    color: ThemeController.band

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4

        ToolButton {
            objectName: "previousMonthButton"
            contentItem: Icon { name: "chevron_left"; size: 26; color: selector.Material.foreground }
            ToolTip.visible: hovered
            ToolTip.text: "上个月"
            onClicked: selector.pageState.showPreviousMonth()
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            id: monthButton
            objectName: "monthButton"
            implicitWidth: contentItem.implicitWidth + 20
            implicitHeight: 40
            background: Rectangle {
                radius: 12
                color: monthButton.hovered ? Qt.alpha(ThemeController.primary, 0.08) : "transparent"
            }
            contentItem: CentredRow {
                spacing: 6
                Icon { name: "calendar_month"; size: 18; color: ThemeController.primary; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    objectName: "monthLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: selector.pageState.monthText
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Icon { name: "arrow_drop_down"; size: 20; color: ThemeController.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: selector.pickerRequested()
        }
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "nextMonthButton"
            enabled: selector.pageState.canShowNextMonth
            opacity: enabled ? 1 : 0.35
            contentItem: Icon { name: "chevron_right"; size: 26; color: selector.Material.foreground }
            ToolTip.visible: hovered
            ToolTip.text: "下个月"
            onClicked: selector.pageState.showNextMonth()
        }
    }
}
