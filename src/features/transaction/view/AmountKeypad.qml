pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// The entry screen's keypad: the digits, "⌫", "C" and ".", a wide 0, and the save button in the
// type's colour, which shows a spinner while the save runs.
GridLayout {
    id: keypad
    property AddTransactionPageState entryState
    // A key was pressed: the screen gives the keyboard back to its own key handling.
    signal keyPressed()

    columns: 4
    rowSpacing: 8
    columnSpacing: 8
    Repeater {
        model: ["7", "8", "9", "⌫", "4", "5", "6", "C", "1", "2", "3", "."]
        delegate: KeypadKey {
            required property string modelData
            objectName: "key_" + (modelData === "⌫" ? "back" : modelData === "." ? "point" : modelData)
            label: modelData
            isAction: modelData === "⌫" || modelData === "C" || modelData === "."
            onClicked: { keypad.entryState.pressKey(modelData); keypad.keyPressed() }
        }
    }
    KeypadKey {
        objectName: "key_0"
        Layout.columnSpan: 2
        label: "0"
        onClicked: { keypad.entryState.pressKey("0"); keypad.keyPressed() }
    }
    Rectangle {
        objectName: "saveButton"
        Layout.columnSpan: 2
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 14
        color: ThemeController.typeFill(keypad.entryState.selectedType)
        opacity: saveArea.pressed ? 0.85 : 1
        Label {
            anchors.centerIn: parent
            visible: !keypad.entryState.isSaving
            text: keypad.entryState.saveText
            color: ThemeController.onFilled
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        BusyIndicator {
            objectName: "saveBusy"
            anchors.centerIn: parent
            visible: keypad.entryState.isSaving
            running: keypad.entryState.isSaving
            width: 28
            height: 28
            Material.accent: ThemeController.onFilled
        }
        MouseArea {
            id: saveArea
            anchors.fill: parent
            enabled: !keypad.entryState.isSaving
            cursorShape: Qt.PointingHandCursor
            onClicked: keypad.entryState.save()
        }
    }
}
