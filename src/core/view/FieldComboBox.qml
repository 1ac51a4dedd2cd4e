pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// A drop-down box drawn like a FormTextField's box: rounded, outlined, the outline in the
// primary colour while it has the focus or its list is open. For a list of texts.
ComboBox {
    id: box

    // An icon inside the box, before the text.
    property string iconName
    // What the box shows while nothing is chosen (currentIndex -1).
    property string placeholder
    // Options are named <optionPrefix>Option_<index>; the box's own name when not set.
    property string optionPrefix: objectName

    implicitHeight: 48
    // As tall as a text field's box: no Material insets around the outline.
    topInset: 0
    bottomInset: 0
    font.pixelSize: 15
    leftPadding: iconName !== "" ? 48 : 14
    displayText: currentIndex < 0 ? placeholder : currentText

    contentItem: Label {
        leftPadding: 0
        rightPadding: box.indicator.width
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: box.displayText
        font: box.font
        color: box.currentIndex < 0 ? ThemeController.secondaryText : ThemeController.text
    }
    delegate: ItemDelegate {
        required property int index
        required property string modelData
        objectName: box.optionPrefix ? box.optionPrefix + "Option_" + index : ""
        width: box.width
        text: modelData
        highlighted: box.highlightedIndex === index
    }
    background: Rectangle {
        radius: 12
        color: ThemeController.field
        border.width: box.activeFocus || box.popup.visible ? 2 : 1
        border.color: box.activeFocus || box.popup.visible ? ThemeController.primary : ThemeController.fieldBorder
        Icon {
            visible: box.iconName !== ""
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: box.iconName
            size: 22
            color: box.activeFocus ? ThemeController.primary : ThemeController.secondaryText
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
