pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A row of segments on a rounded band, one of them chosen. Each segment is { value, label },
// and may bring a colour of its own ({ value, label, color }): then the chosen segment is tinted
// with it and labelled in it; otherwise it is filled with ThemeController.segment and labelled
// in the primary colour. Tapping a segment emits chosen(value); `current` follows the caller.
// From the keyboard: Tab reaches the control (a border shows it has the focus), Left and Right
// choose the segment beside the current one.
Rectangle {
    id: control

    property var segments: []
    property string current
    // A segment's objectName: this prefix and its value.
    property string segmentNamePrefix: "segment_"
    property int padding: 3
    property int segmentRadius: 8
    property int fontSize: 14
    // How long the chosen segment's fill takes to change; 0: at once.
    property int fadeMs: 0

    signal chosen(string value)

    implicitHeight: 38
    radius: 10
    color: ThemeController.band
    activeFocusOnTab: true
    border.width: activeFocus ? 2 : 0
    border.color: ThemeController.primary

    function step(by) {
        const values = segments.map(segment => segment.value)
        const next = values.indexOf(current) + by
        if (next >= 0 && next < values.length)
            chosen(values[next])
    }
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)

    RowLayout {
        anchors.fill: parent
        anchors.margins: control.padding
        spacing: control.padding
        Repeater {
            model: control.segments
            delegate: Rectangle {
                id: segment
                required property var modelData
                readonly property bool selected: control.current === modelData.value
                readonly property bool tinted: modelData.color !== undefined
                objectName: control.segmentNamePrefix + modelData.value
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: control.segmentRadius
                // A tint is the segment's colour at alpha 0x26.
                color: !selected ? "transparent"
                     : tinted ? ThemeController.tint(modelData.color)
                     : ThemeController.segment
                Behavior on color {
                    enabled: control.fadeMs > 0
                    ColorAnimation { duration: control.fadeMs }
                }
                Label {
                    anchors.centerIn: parent
                    text: segment.modelData.label
                    font.pixelSize: control.fontSize
                    font.weight: segment.selected ? Font.Bold : Font.Normal
                    color: !segment.selected ? ThemeController.secondaryText
                         : segment.tinted ? segment.modelData.color : ThemeController.primary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.chosen(segment.modelData.value)
                }
            }
        }
    }
}
