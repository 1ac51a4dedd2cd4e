import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// Above a filtered transaction list: what the filter shows, and its total.
Rectangle {
    id: bar
    property TransactionListPageState listState

    implicitHeight: 40
    color: ThemeController.accentTint
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Label { objectName: "summaryLabel"; Layout.fillWidth: true; text: bar.listState.summaryLabel; font.weight: Font.Bold; font.pixelSize: 13; elide: Text.ElideRight }
        Label { objectName: "summaryTotal"; text: bar.listState.summaryTotal; font.weight: Font.Black; font.pixelSize: 14; color: ThemeController.primary }
    }
}
