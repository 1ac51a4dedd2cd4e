import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// A sheet that slides up from the bottom of the window: the window's width (in a wide window
// a readable width, centred), rounded top corners, a drag handle, and the same dark scrim
// behind it in both themes (Material's own dim colour lightens a dark page instead of
// darkening it).
Drawer {
    id: sheet

    edge: Qt.BottomEdge
    width: parent ? Math.min(parent.width, 640) : 400
    x: parent ? (parent.width - width) / 2 : 0
    topPadding: 24

    background: Rectangle {
        color: sheet.Material.dialogColor
        radius: 20
        // Square corners at the bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
            width: 40
            height: 4
            radius: 2
            color: ThemeController.secondaryText
            opacity: 0.5
        }
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    // Escape closes the sheet (the drawer's own close policy), and so does Alt+Left.
    Shortcut {
        sequence: "Alt+Left"
        enabled: sheet.visible
        onActivated: sheet.close()
    }
}
