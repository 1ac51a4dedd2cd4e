import QtQuick
import QtQuick.Layouts

// The row of buttons at the foot of a dialog: right-aligned, 16 in from the dialog's right edge
// and 8 above its bottom, every button on one line.
Item {
    default property alias buttons: row.data

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.rightMargin: 16
        anchors.bottomMargin: 8
        spacing: 8
        Item { Layout.fillWidth: true }
    }
}
