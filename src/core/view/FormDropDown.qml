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

    FieldComboBox {
        id: box
        objectName: field.objectName ? field.objectName + "Box" : ""
        Layout.fillWidth: true
        implicitHeight: 52
        model: field.model
        font.pixelSize: 16
        iconName: field.iconName
        placeholder: field.placeholder
        // Its options are named after the field: <name>Option_<index>.
        optionPrefix: field.objectName

        // The box shows what its owner chose. A click sets the box's index itself before it
        // reports the entry, and a new model resets it: each time the owner's choice is put
        // back once the box is done.
        function showChosen() { currentIndex = field.chosenIndex }
        Component.onCompleted: showChosen()
        // qmllint disable type
        // (Qt 6.4's qmllint takes Qt.callLater for a property of type QJSValue, not a function.)
        onModelChanged: Qt.callLater(showChosen)
        onCountChanged: Qt.callLater(showChosen)
        // qmllint enable type
        onActivated: index => {
            field.chosen(index)
            Qt.callLater(showChosen)
        }
    }
}
