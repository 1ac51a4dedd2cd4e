import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One entry of an action sheet: an icon in its tone and a label.
ItemDelegate {
    id: entry
    property string iconName
    property color tone
    property color textColor: entry.Material.foreground

    Layout.fillWidth: true
    height: 56
    contentItem: RowLayout {
        spacing: 14
        Icon { name: entry.iconName; color: entry.tone }
        Label { Layout.fillWidth: true; text: entry.text; font.pixelSize: 15; color: entry.textColor }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
