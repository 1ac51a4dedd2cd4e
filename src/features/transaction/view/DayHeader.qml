import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A day's header in the transaction list: the date, and the day's expense and income totals.
Rectangle {
    id: header
    // Made by the list's Loader delegate, which holds the row's roles (date, totals).
    readonly property var row: parent

    width: parent ? parent.width : 0
    height: 36
    color: ThemeController.band
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Label { text: header.row.date; font.weight: Font.Bold; font.pixelSize: 13 }
        Item { Layout.fillWidth: true }
        Label { text: header.row.totals; font.pixelSize: 12; color: ThemeController.secondaryText }
    }
}
