import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The title bar of a screen: the title in the middle, a back arrow at the left on a screen
// stacked above another (Escape and Alt+Left go back too, see AppShortcuts), and an optional
// control at the right.
// Controls: "backButton", and the title by titleObjectName.
ToolBar {
    id: header

    property string title
    property bool showBack: true
    // False while the screen must not be left (the arrow shows, greyed).
    property bool backEnabled: true
    property Item trailing: null
    property string titleObjectName: "pageTitle"

    // Goes back; a screen that must tidy up first declares its own back().
    function back() { AppContext.router.pop() }

    Material.background: "transparent"
    Material.elevation: 0

    ToolButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: header.showBack
        enabled: header.backEnabled
        contentItem: Icon { name: "arrow_back"; size: 24; color: header.Material.foreground; opacity: parent.enabled ? 1 : 0.4 }
        ToolTip.visible: hovered
        ToolTip.text: AppShortcuts.tooltip("返回", "back")
        onClicked: header.back()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
    Label {
        objectName: header.titleObjectName
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 112)
        elide: Text.ElideRight
        text: header.title
        font.pixelSize: 20
        font.weight: Font.Medium
    }
    Item {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: header.trailing ? header.trailing.implicitWidth : 0
        implicitHeight: header.trailing ? header.trailing.implicitHeight : 0
        width: implicitWidth
        height: implicitHeight
        children: header.trailing ? [header.trailing] : []
    }
}
