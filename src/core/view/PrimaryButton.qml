import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// A full-width filled button, with an optional icon before its text, that shows a small white
// spinner instead of them while busy.
Button {
    id: button

    property bool busy: false
    property string iconName
    property color fillColor: ThemeController.filled

    implicitHeight: 52
    enabled: !busy
    font.pixelSize: 16
    font.weight: Font.Bold

    contentItem: CentredRow {
        visible: !button.busy
        spacing: 8
        Icon {
            visible: button.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 22
            color: ThemeController.onFilled
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: ThemeController.onFilled
        }
    }
    // In the middle of the button, where the content is (its paddings are even).
    BusyIndicator {
        objectName: button.objectName ? button.objectName + "Busy" : ""
        anchors.centerIn: parent
        visible: button.busy
        running: button.busy
        width: 28
        height: 28
        Material.accent: ThemeController.onFilled
    }

    background: Rectangle {
        radius: 14
        color: button.fillColor
        opacity: button.enabled || button.busy ? (button.down ? 0.85 : 1) : 0.5
        // Keyboard focus: a ring around the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: parent.radius + 4
            color: "transparent"
            border.width: 2
            border.color: button.fillColor
            visible: button.visualFocus
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
