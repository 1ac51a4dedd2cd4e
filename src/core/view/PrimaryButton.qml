import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// A full-width filled button that shows a small white spinner instead of its text while busy.
Button {
    id: button

    property bool busy: false
    property color fillColor: ThemeController.filled

    implicitHeight: 52
    enabled: !busy
    font.pixelSize: 16
    font.weight: Font.Bold

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: "white"
        }
        BusyIndicator {
            objectName: button.objectName ? button.objectName + "Busy" : ""
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 28
            height: 28
            Material.accent: "white"
        }
    }

    background: Rectangle {
        radius: 14
        color: button.fillColor
        opacity: button.enabled || button.busy ? (button.down ? 0.85 : 1) : 0.5
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
