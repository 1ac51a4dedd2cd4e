import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A drop-down form field: its label above and an outlined box like FormTextField's. The box
// shows the entry at chosenIndex, or the placeholder while it is -1; choosing an entry emits
// chosen(index), and the owner decides what chosenIndex becomes.
// Controls get objectNames from the field's: <name>Box, and <name>Option_<index> per entry.
ColumnLayout {
    id: field

    property string label
    property string placeholder: "请选择"
    property string iconName
    property var model: []
    property int chosenIndex: -1

    signal chosen(int index)

    onChosenIndexChanged: box.showChosen()

    spacing: 6

    Label {
        text: field.label
        font.pixelSize: 13
        font.weight: Font.Medium
        opacity: 0.8
    }

    ComboBox {
        id: box
        objectName: field.objectName ? field.objectName + "Box" : ""
        Layout.fillWidth: true
        implicitHeight: 52
        // As tall as a FormTextField's box: no Material insets around the outline.
        topInset: 0
        bottomInset: 0
        model: field.model
        font.pixelSize: 16
        leftPadding: field.iconName !== "" ? 48 : 14
        displayText: currentIndex < 0 ? field.placeholder : currentText

        // The box shows what its owner chose. A click sets the box's index itself before it
        // reports the entry, and a new model resets it: each time the owner's choice is put
        // back once the box is done.
        function showChosen() { currentIndex = field.chosenIndex }
        Component.onCompleted: showChosen()
        onModelChanged: Qt.callLater(showChosen)
        onCountChanged: Qt.callLater(showChosen)
        onActivated: index => {
            field.chosen(index)
            Qt.callLater(showChosen)
        }

        contentItem: Label {
            leftPadding: 0
            rightPadding: box.indicator.width
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: box.displayText
            font: box.font
            color: box.currentIndex < 0 ? box.Material.hintTextColor : box.Material.foreground
        }
        delegate: ItemDelegate {
            required property int index
            required property string modelData
            objectName: field.objectName ? field.objectName + "Option_" + index : ""
            width: box.width
            text: modelData
            highlighted: box.highlightedIndex === index
        }
        background: Rectangle {
            radius: 12
            color: ThemeController.field
            border.width: box.activeFocus || box.popup.visible ? 2 : 1
            border.color: box.activeFocus || box.popup.visible ? ThemeController.primary
                        : ThemeController.fieldBorder
            Icon {
                visible: field.iconName !== ""
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: field.iconName
                size: 22
                color: box.activeFocus ? ThemeController.primary : field.Material.hintTextColor
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
