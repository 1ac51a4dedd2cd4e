import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// A tab screen's main action, floating at the bottom right of its content above the tab bar:
// an icon, and a word beside it when `text` is set. Where the window leaves room beside the
// content column it stands in that margin instead, clear of every row; otherwise the screen
// leaves ContentLayout.floatingButtonClearance below its last row, so that nothing ends under it.
RoundButton {
    id: button

    property string iconName: "add"
    // The shortcut's action name (AppShortcuts) named in the tooltip; none: the text alone.
    property string shortcutAction

    // The columns of content are centred in the window, so the room beside them is half of
    // what they leave free.
    readonly property real roomBeside: parent ? (Window.width - parent.width) / 2 : 0
    readonly property bool besideContent: roomBeside >= width + 2 * sideMargin
    readonly property int sideMargin: 20

    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.rightMargin: besideContent ? -(width + sideMargin) : sideMargin
    anchors.bottomMargin: ContentLayout.floatingButtonMargin
    width: text !== "" ? contentItem.implicitWidth + 40 : height
    height: ContentLayout.floatingButtonHeight
    radius: 16
    Material.background: ThemeController.filled
    Material.elevation: 6

    contentItem: CentredRow {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: button.text !== "" ? 22 : 28
            color: ThemeController.onFilled
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text !== ""
            text: button.text
            color: ThemeController.onFilled
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    ToolTip.visible: hovered && ToolTip.text !== ""
    ToolTip.text: shortcutAction !== "" ? AppShortcuts.tooltip(text, shortcutAction) : ""
}
