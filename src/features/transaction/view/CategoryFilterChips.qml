pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft
import Pennyloft.Transaction

// The category filter of the transaction list: "全部细分", then the categories of the chosen type.
ListView {
    id: chips
    property TransactionListPageState listState

    implicitHeight: 40
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    model: ["all", ...listState.categories]
    delegate: Rectangle {
        id: chip
        required property string modelData
        readonly property bool selected: chips.listState.categoryFilter === modelData
        objectName: "categoryFilter_" + modelData
        height: 32
        width: chipLabel.implicitWidth + 24
        radius: 16
        color: selected ? ThemeController.tint(ThemeController.primary) : ThemeController.band
        Label {
            id: chipLabel
            anchors.centerIn: parent
            text: chip.modelData === "all" ? "全部细分" : chip.modelData
            font.pixelSize: 13
            font.weight: chip.selected ? Font.Bold : Font.Normal
            color: chip.selected ? ThemeController.primary : chips.Material.foreground
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chips.listState.categoryFilter = chip.modelData
        }
    }
}
