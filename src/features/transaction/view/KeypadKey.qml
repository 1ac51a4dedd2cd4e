import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One key of the entry screen's keypad: a digit, or an action key ("⌫", "C", ".") drawn in the
// primary colour on a tint of it.
Rectangle {
    id: key
    property string label
    property bool isAction: false
    signal clicked()

    readonly property color base: isAction ? Qt.rgba(ThemeController.primary.r, ThemeController.primary.g,
                                                      ThemeController.primary.b, 0.12) : ThemeController.box
    Layout.fillWidth: true
    Layout.fillHeight: true
    radius: 14
    color: keyArea.pressed ? Qt.darker(base, 1.15) : base
    Label {
        anchors.centerIn: parent
        visible: key.label !== "⌫"
        text: key.label
        font.pixelSize: 24
        font.weight: Font.Medium
        color: key.isAction ? ThemeController.primary : key.Material.foreground
    }
    Icon {
        anchors.centerIn: parent
        visible: key.label === "⌫"
        name: "backspace"
        color: ThemeController.primary
    }
    MouseArea { id: keyArea; anchors.fill: parent; onClicked: key.clicked() }
}
