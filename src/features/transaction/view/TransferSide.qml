import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One side of a transfer on the entry screen: an arrow in a disc of its colour, a caption and
// the account's name (grey while it is a placeholder).
Rectangle {
    id: side
    property string iconName
    property color arrowColor
    property string caption
    property string text
    property bool placeholder
    signal clicked()

    implicitHeight: 60
    radius: 12
    color: ThemeController.box
    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        Rectangle {
            width: 32; height: 32; radius: 16
            color: ThemeController.tint(side.arrowColor)
            Icon { anchors.centerIn: parent; name: side.iconName; size: 18; color: side.arrowColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { text: side.caption; font.pixelSize: 11; color: ThemeController.secondaryText }
            Label {
                Layout.fillWidth: true
                text: side.text
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: side.placeholder ? Font.Normal : Font.Medium
                color: side.placeholder ? ThemeController.secondaryText : side.Material.foreground
            }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: side.clicked() }
}
