pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// The imports whose transactions are in the ledger, newest first; each can be undone in one
// step. "/imports?dialog=undo" opens the undo question of the newest one.
AppPage {
    id: page
    objectName: "importListPage"

    readonly property color greyText: ThemeController.secondaryText
    property var chosen: ({})

    ImportListPageState {
        id: listState
        onMessage: text => AppContext.showMessage(text)
        onChanged: page.openRequestedDialog()
    }

    property bool dialogRequested: false
    Component.onCompleted: {
        dialogRequested = (page.routeEntry.query || {}).dialog === "undo"
        openRequestedDialog()
    }
    function openRequestedDialog() {
        if (!dialogRequested || listState.entries.length === 0)
            return
        dialogRequested = false
        chosen = listState.entries[0]
        undoDialog.open()
    }

    header: PageHeader {
        title: "导入记录"
        trailing: ToolButton {
            objectName: "newImportButton"
            contentItem: Icon { name: "upload_file"; size: 24; color: page.Material.foreground }
            ToolTip.visible: hovered
            ToolTip.text: AppShortcuts.tooltip("导入账单", "import")
            onClicked: AppContext.router.push("/import")
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: listState.loading
        visible: running
    }
    Label {
        anchors.centerIn: parent
        visible: listState.errorText !== ""
        text: listState.errorText
        color: ThemeController.error
    }
    Column {
        objectName: "emptyImports"
        anchors.centerIn: parent
        visible: listState.isEmpty
        spacing: 16
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "history"; size: 56; color: page.greyText }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "还没有导入过账单"; color: page.greyText }
        CompactButton {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "导入账单"
            filled: true
            onClicked: AppContext.router.push("/import")
        }
    }

    ListView {
        objectName: "importList"
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 4
        visible: !listState.isEmpty && !listState.loading && listState.errorText === ""
        spacing: 12
        clip: true
        model: listState.entries
        delegate: Rectangle {
            id: entryCard
            required property var modelData
            required property int index
            objectName: "importEntry" + index
            width: ListView.view.width
            implicitHeight: entry.implicitHeight + 28
            radius: 16
            color: ThemeController.card

            RowLayout {
                id: entry
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                Icon { name: "receipt_long"; size: 28; color: ThemeController.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Label {
                        text: entryCard.modelData.title + " · " + entryCard.modelData.rows
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    Label { text: "导入于 " + entryCard.modelData.time; color: page.greyText; font.pixelSize: 13 }
                    Label {
                        Layout.fillWidth: true
                        text: entryCard.modelData.totals
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
                CompactButton {
                    objectName: "undoImportButton" + entryCard.index
                    text: "撤销"
                    enabled: listState.undoing === ""
                    textColor: ThemeController.error
                    onClicked: {
                        page.chosen = entryCard.modelData
                        undoDialog.open()
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: undoDialog
        objectName: "undoImportDialog"
        title: "撤销导入？"
        message: page.chosen.undoQuestion || ""
        confirmText: "撤销导入"
        onConfirmed: listState.undo(page.chosen.batchId)
    }
}
