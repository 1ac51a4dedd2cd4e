pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft
import Pennyloft.Transaction

// The category chips of an expense or income, then "自定义" to add one. The chosen chip is
// tinted in the type's colour and always in view, also when it is one of the last (an edited
// record's category, or one just added).
ListView {
    id: chips
    property AddTransactionPageState entryState
    // "自定义" was tapped.
    signal addCategory()

    readonly property color typeColor: ThemeController.typeColor(entryState.selectedType)
    implicitHeight: 40
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    model: [...entryState.categories, "自定义"]

    function showSelected() {
        const index = [...entryState.categories].indexOf(entryState.selectedCategory)
        if (index >= 0)
            positionViewAtIndex(index, ListView.Contain)
    }
    readonly property string selected: entryState.selectedCategory
    // qmllint disable type
    // (Qt 6.4's qmllint takes Qt.callLater for a property of type QJSValue, not a function.)
    onSelectedChanged: Qt.callLater(showSelected)
    onCountChanged: Qt.callLater(showSelected)
    onWidthChanged: Qt.callLater(showSelected)
    // qmllint enable type

    delegate: Rectangle {
        id: chip
        required property string modelData
        required property int index
        readonly property bool custom: index === chips.entryState.categories.length
        readonly property bool selected: !custom && chips.entryState.selectedCategory === modelData
        objectName: "categoryChip_" + modelData
        height: 36
        width: chipRow.implicitWidth + 24
        radius: 18
        color: selected ? ThemeController.tint(chips.typeColor) : ThemeController.box
        border.width: selected ? 1 : 0
        border.color: chips.typeColor
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            Icon {
                name: chip.custom ? "add_circle_outline" : chips.entryState.categoryIcon(chip.modelData)
                size: 18
                color: chip.selected ? chips.typeColor : ThemeController.secondaryText
            }
            Label {
                text: chip.modelData
                font.pixelSize: 14
                font.weight: chip.selected ? Font.Bold : Font.Normal
                color: chip.selected ? chips.typeColor : chips.Material.foreground
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.custom ? chips.addCategory() : chips.entryState.selectCategory(chip.modelData)
        }
    }
}
