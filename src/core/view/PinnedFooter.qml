import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A bar along the bottom of a screen, over the end of its scrolling content, that keeps the
// screen's action in sight: a divider on top, then its children in a column with the page's
// margins. The content above leaves `height` free at its bottom.
Rectangle {
    id: footer

    default property alias content: column.data

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: column.implicitHeight + 24
    color: ThemeController.background

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: footer.Material.dividerColor
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
    }
}
