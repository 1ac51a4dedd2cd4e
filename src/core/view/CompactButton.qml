import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The program's button wherever a full-width PrimaryButton is too much (dialogs, a page's
// secondary actions): the same rounded shape, smaller; text in `textColor` on nothing, or
// white on `fillColor` when `filled`.
Button {
    id: button

    property bool filled: false
    property color fillColor: ThemeController.filled
    property color textColor: ThemeController.primary

    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: 15

    contentItem: Label {
        text: button.text
        font: button.font
        color: button.filled ? ThemeController.onFilled : button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 72
        radius: 11
        color: button.filled ? button.fillColor
                             : button.down || button.hovered || button.visualFocus ? ThemeController.tint(button.textColor)
                                                                                   : "transparent"
        opacity: button.enabled ? (button.filled && button.down ? 0.85 : 1) : 0.5
        border.width: button.visualFocus ? 2 : 0
        border.color: button.filled ? ThemeController.onFilled : button.textColor
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
