import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One cashback record. Swiping it to the left shows a red strip beneath it and asks to delete
// it once the swipe completes; on a desktop its right-click menu and the delete button it shows
// under the mouse ask the same: deleteRequested, with the row to slide back on a no.
SwipeDelegate {
    id: row

    required property int index
    required property string title
    required property string timeText
    required property string amountText
    required property bool deletable

    readonly property color greyText: ThemeController.secondaryText

    signal deleteRequested(int index, Item swiped)

    objectName: "cashbackRow_" + index
    height: 72
    padding: 0
    leftPadding: 16
    rightPadding: 16
    swipe.enabled: deletable
    swipe.right: Rectangle {
        objectName: "cashbackDeleteStrip"
        // The swipe's items are children of the row.
        width: parent.width
        height: parent.height
        color: ThemeController.errorFill
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            name: "delete"
            color: ThemeController.onFilled
        }
    }
    swipe.onCompleted: row.deleteRequested(row.index, row)

    background: Rectangle {
        color: hover.hovered ? ThemeController.cardHover : row.Material.backgroundColor
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.leftMargin: 72
            anchors.right: parent.right
            height: 1
            color: row.greyText
            opacity: 0.15
        }
    }

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: ThemeController.tint(ThemeController.cashback)
            Icon { anchors.centerIn: parent; name: "monetization_on"; size: 22; color: ThemeController.cashback }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "cashbackRowTitle"
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: 15
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Label { text: row.timeText; font.pixelSize: 12; color: row.greyText }
        }
        ToolButton {
            objectName: "cashbackDeleteButton_" + row.index
            visible: row.deletable && hover.hovered
            contentItem: Icon { name: "delete_outline"; size: 22; color: ThemeController.error }
            ToolTip.visible: hovered
            ToolTip.text: "删除此返现记录"
            onClicked: row.deleteRequested(row.index, null)
        }
        Label {
            objectName: "cashbackRowAmount"
            text: row.amountText
            font.pixelSize: 18
            font.weight: Font.Bold
            color: ThemeController.success
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: row.deletable
        onTapped: contextMenu.popup()
    }
    Menu {
        id: contextMenu
        objectName: "cashbackRowMenu"
        MenuItem {
            objectName: "cashbackRowMenuDelete"
            text: "删除此返现记录"
            onTriggered: row.deleteRequested(row.index, null)
        }
    }
}
