import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// Whether a transfer counts against the paying account's budget: the whole row toggles it, the
// switch sets it; tinted blue with a blue border while it is on.
Rectangle {
    id: budgetRow
    property AddTransactionPageState entryState

    implicitHeight: budgetContent.implicitHeight + 20
    radius: 12
    color: entryState.includeInBudget ? ThemeController.accentTint : ThemeController.box
    border.width: entryState.includeInBudget ? 1 : 0
    border.color: ThemeController.primary
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: budgetRow.entryState.toggleIncludeInBudget()
    }
    RowLayout {
        id: budgetContent
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 10
        Icon {
            name: budgetRow.entryState.includeInBudget ? "check_circle" : "pie_chart_outline"
            color: budgetRow.entryState.includeInBudget ? ThemeController.primary : ThemeController.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: "计入转出账户预算"; font.pixelSize: 14; font.weight: Font.Medium }
            Label {
                Layout.fillWidth: true
                text: "适用于亲情卡/生活费划拨，扣除转出卡预算"
                font.pixelSize: 12
                color: ThemeController.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "budgetSwitch"
            checked: budgetRow.entryState.includeInBudget
            onToggled: budgetRow.entryState.includeInBudget = checked
        }
    }
}
