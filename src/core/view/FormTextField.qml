import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A form field: its label above, an outlined box with a leading icon, and a message under it
// when a check on save failed.
ColumnLayout {
    id: field

    property string label
    property string placeholder
    property string iconName
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    property alias input: input
    property Item trailing: null

    signal accepted()

    spacing: 6

    Label {
        text: field.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: field.errorText ? ThemeController.error : field.Material.foreground
        opacity: field.errorText ? 1 : 0.8
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 52
        radius: 12
        color: ThemeController.field
        border.width: input.activeFocus || field.errorText ? 2 : 1
        border.color: field.errorText ? ThemeController.error : input.activeFocus ? ThemeController.primary : ThemeController.fieldBorder

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            spacing: 10

            Icon {
                visible: field.iconName !== ""
                name: field.iconName
                size: 22
                color: input.activeFocus ? ThemeController.primary : ThemeController.secondaryText
            }
            TextField {
                id: input
                objectName: field.objectName ? field.objectName + "Input" : ""
                Layout.fillWidth: true
                placeholderText: field.placeholder
                background: null
                topPadding: 0
                bottomPadding: 0
                font.pixelSize: 16
                verticalAlignment: TextInput.AlignVCenter
                onAccepted: field.accepted()
            }
            Item {
                visible: field.trailing !== null
                implicitWidth: field.trailing ? field.trailing.implicitWidth : 0
                implicitHeight: field.trailing ? field.trailing.implicitHeight : 0
                children: field.trailing ? [field.trailing] : []
            }
        }
    }

    Label {
        visible: field.errorText !== ""
        objectName: field.objectName ? field.objectName + "Error" : ""
        text: field.errorText
        font.pixelSize: 12
        color: ThemeController.error
    }
}
