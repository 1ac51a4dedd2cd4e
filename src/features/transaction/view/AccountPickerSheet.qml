pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// The bottom sheet in which the entry screen chooses the account of one side.
BottomSheet {
    id: sheet
    objectName: "accountPicker"

    property AccountPickerModel picker
    signal chosen(int row)
    signal addAccount()

    readonly property color greyText: ThemeController.secondaryText

    height: Math.min(content.implicitHeight + topPadding + 16, (parent ? parent.height : 800) * 0.75)
    onOpened: if (picker.showSearch) searchField.text = ""

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "pickerTitle"
                Layout.fillWidth: true
                text: sheet.picker ? sheet.picker.title : ""
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Label { text: sheet.picker ? sheet.picker.countText : ""; font.pixelSize: 12; color: sheet.greyText }
        }
        TextField {
            id: searchField
            objectName: "pickerSearch"
            visible: sheet.picker && sheet.picker.showSearch
            Layout.fillWidth: true
            placeholderText: "搜索账户名称..."
            leftPadding: 36
            onTextChanged: if (sheet.picker) sheet.picker.searchText = text
            Icon { anchors.left: parent.left; anchors.leftMargin: 6; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: sheet.greyText }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: sheet.greyText; opacity: 0.25 }

        Column {
            visible: sheet.picker && !sheet.picker.hasAccounts
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "account_balance_wallet"; size: 64; color: sheet.greyText; opacity: 0.6 }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "暂无可用账户"; color: sheet.greyText }
            // A tonal button: the primary colour, lightly, behind the primary-coloured text.
            CompactButton {
                objectName: "goAddAccountButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "去添加账户"
                filled: true
                onClicked: sheet.addAccount()
            }
        }
        Label {
            visible: sheet.picker && sheet.picker.noMatch
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.bottomMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: "未找到匹配账户"
            color: sheet.greyText
        }
        ListView {
            id: list
            objectName: "pickerList"
            visible: sheet.picker && sheet.picker.hasAccounts && !sheet.picker.noMatch
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            model: sheet.picker
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: list.contentHeight > list.height }
            delegate: ItemDelegate {
                id: pickerRow
                required property int index
                required property string name
                required property string detail
                required property bool chosen
                required property string otherSideText
                objectName: "pickerRow_" + name
                width: list.width
                height: 60
                onClicked: sheet.chosen(index)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 34; height: 34; radius: 17
                        color: pickerRow.chosen ? ThemeController.tint(ThemeController.primary) : ThemeController.box
                        Icon {
                            anchors.centerIn: parent
                            name: sheet.picker && sheet.picker.fromSide ? "arrow_upward" : "arrow_downward"
                            size: 18
                            color: pickerRow.chosen ? ThemeController.primary : sheet.greyText
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: pickerRow.name; font.pixelSize: 15; font.weight: pickerRow.chosen ? Font.Bold : Font.Normal; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label { text: pickerRow.detail; font.pixelSize: 12; color: sheet.greyText; elide: Text.ElideRight; Layout.fillWidth: true }
                    }
                    Icon { visible: pickerRow.chosen; name: "check"; color: ThemeController.primary }
                    Label { visible: !pickerRow.chosen && pickerRow.otherSideText !== ""; text: pickerRow.otherSideText; font.pixelSize: 11; color: sheet.greyText }
                }
            }
        }
    }
}
