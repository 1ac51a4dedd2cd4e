import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One row of the import preview: its tick, what it books and its state. A click (or Enter)
// opens its editor.
ItemDelegate {
    id: delegate

    required property int index
    required property int line
    required property string time
    required property string type
    required property string typeText
    required property string amount
    required property string account
    required property string category
    required property string note
    required property string rowState
    required property string stateText
    required property bool ticked
    required property bool tickable
    signal toggled(bool ticked)
    signal opened()

    objectName: "importRow" + index
    padding: 12
    leftPadding: 4
    onClicked: delegate.opened()

    readonly property color stateColor: rowState === "new" ? ThemeController.success : rowState === "duplicate" ? ThemeController.warning : ThemeController.secondaryText

    background: Rectangle {
        radius: 14
        color: delegate.hovered ? ThemeController.cardHover : ThemeController.card
    }

    contentItem: RowLayout {
        spacing: 6
        CheckBox {
            objectName: "importRowTick" + delegate.index
            checked: delegate.ticked
            enabled: delegate.tickable
            onToggled: delegate.toggled(checked)
            ToolTip.visible: hovered
            ToolTip.text: delegate.tickable ? (checked ? "不导入这一行" : "导入这一行") : "这一行不能导入"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            opacity: delegate.ticked ? 1 : 0.6
            Label {
                Layout.fillWidth: true
                text: delegate.note !== "" ? delegate.note : delegate.typeText
                font.pixelSize: 15
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: delegate.time + " · " + delegate.account + (delegate.category !== "" ? " · " + delegate.category : "")
                color: ThemeController.secondaryText
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            spacing: 3
            Label {
                Layout.alignment: Qt.AlignRight
                text: delegate.amount
                color: ThemeController.typeColor(delegate.type)
                font.pixelSize: 15
                font.weight: Font.Bold
                opacity: delegate.ticked ? 1 : 0.6
            }
            Label {
                objectName: "importRowState" + delegate.index
                Layout.alignment: Qt.AlignRight
                Layout.maximumWidth: 120
                text: delegate.stateText
                color: delegate.stateColor
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
