import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The floor of this stack: a Qt Quick Controls window in the Material style with one label.
ApplicationWindow {
    visible: true
    width: 440
    height: 880
    title: "bare window"

    Label {
        anchors.centerIn: parent
        text: "Pennyloft"
    }
}
