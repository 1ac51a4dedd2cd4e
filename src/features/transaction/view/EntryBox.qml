import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A tappable box of the entry screen: an icon and a text, grey while it shows a placeholder.
Rectangle {
    id: box
    property string iconName
    property string text
    property bool placeholder
    signal clicked()

    implicitHeight: 48
    radius: 12
    color: boxHover.hovered ? Qt.darker(ThemeController.box, 1.1) : ThemeController.box
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        Icon { name: box.iconName; size: 20; color: ThemeController.secondaryText }
        Label {
            Layout.fillWidth: true
            text: box.text
            elide: Text.ElideRight
            font.pixelSize: 14
            color: box.placeholder ? ThemeController.secondaryText : box.Material.foreground
        }
    }
    HoverHandler { id: boxHover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: box.clicked() }
}
