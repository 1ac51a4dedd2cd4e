import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// The import: choose a bill file (or drop one here), map a bank file's columns, check the rows
// as they will be booked, then book them with a progress bar and a cancel.
// "/import?file=PATH" opens a file at once; "&sheet=mapping" then opens the mapping editor and
// "&row=N" the editor of row N, so that every state can be reached by its address.
AppPage {
    id: page
    objectName: "importPage"

    readonly property color greyText: ThemeController.secondaryText

    ImportPageState {
        id: importState
        onMessage: text => AppContext.showMessage(text)
        // The list of imports takes the place of this screen.
        onImported: {
            AppContext.router.pop()
            AppContext.router.push("/imports")
        }
        onChanged: page.openRequestedPopup()
    }

    property var requestedPopup: null
    property int requestedRow: -1
    Component.onCompleted: {
        const query = page.routeEntry.query || {}
        if (query.sheet === "mapping")
            requestedPopup = mappingSheet
        if (query.row !== undefined) {
            requestedPopup = rowSheet
            requestedRow = parseInt(query.row)
        }
        if (query.file)
            importState.openFile(query.file)
    }
    function openRequestedPopup() {
        if (!requestedPopup || importState.stage !== ImportPageState.Preview)
            return
        const popup = requestedPopup
        requestedPopup = null
        if (popup === rowSheet)
            rowSheet.openRow(requestedRow)
        else
            popup.open()
    }

    FileDialog {
        id: fileDialog
        title: "选择账单文件"
        nameFilters: ["账单文件 (*.csv *.xlsx *.txt)", "所有文件 (*)"]
        onAccepted: importState.openFile(String(selectedFile))
    }

    Shortcut {
        // Qt 6.4's qmllint does not know QtQuick's StandardKey (an enumeration of a value type).
        sequence: StandardKey.Open // qmllint disable unqualified
        enabled: importState.stage === ImportPageState.Choose || importState.stage === ImportPageState.Preview
        onActivated: fileDialog.open()
    }

    // While rows are being booked the screen stays: the booking has its own cancel.
    readonly property bool canLeave: importState.stage !== ImportPageState.Booking
    shortcutActions: ({ back: () => { if (page.canLeave) AppContext.router.pop() } })

    header: PageHeader {
        title: "导入账单"
        backEnabled: page.canLeave
        trailing: ToolButton {
            objectName: "importHistoryButton"
            enabled: page.canLeave
            contentItem: Icon { name: "history"; size: 24; color: page.Material.foreground; opacity: parent.enabled ? 1 : 0.4 }
            ToolTip.visible: hovered
            ToolTip.text: "导入记录"
            onClicked: AppContext.router.push("/imports")
        }
    }

    DropArea {
        anchors.fill: parent
        enabled: importState.stage === ImportPageState.Choose || importState.stage === ImportPageState.Preview
        onDropped: drop => {
            if (drop.hasUrls)
                importState.openFile(drop.urls[0].toString())
        }
    }

    // No file yet, or one that could not be read.
    ColumnLayout {
        objectName: "chooseView"
        visible: importState.stage === ImportPageState.Choose
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 420)
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "upload_file"
            size: 64
            color: ThemeController.primary
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "把支付宝、微信支付的账单，银行的 CSV 流水，或 Pennyloft 导出的 CSV 导入账本。导入前可以先检查每一笔。"
            color: page.greyText
            lineHeight: 1.3
        }
        Rectangle {
            objectName: "importError"
            Layout.fillWidth: true
            visible: importState.errorText !== ""
            implicitHeight: errorLabel.implicitHeight + 24
            radius: 12
            color: ThemeController.tint(ThemeController.error)
            Label {
                id: errorLabel
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.Wrap
                text: importState.errorText
                color: ThemeController.error
            }
        }
        PrimaryButton {
            objectName: "chooseFileButton"
            Layout.fillWidth: true
            text: "选择账单文件"
            onClicked: fileDialog.open()
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "也可以把文件拖到这里 · Ctrl+O"
            color: page.greyText
            font.pixelSize: 12
        }
    }

    Column {
        visible: importState.stage === ImportPageState.Loading
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            objectName: "importLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在读取账单…"
            color: page.greyText
        }
    }

    ImportColumnsView {
        anchors.fill: parent
        visible: importState.stage === ImportPageState.Columns
        pageState: importState
        onChooseAnother: fileDialog.open()
    }

    ImportPreviewView {
        id: previewView
        anchors.fill: parent
        visible: importState.stage === ImportPageState.Preview || importState.stage === ImportPageState.Booking
        pageState: importState
        onMappingRequested: mappingSheet.open()
        onRowRequested: row => rowSheet.openRow(row)
        onChooseAnother: fileDialog.open()
    }

    // Booking: the rows are written in steps; a cancel between two steps deletes them again.
    Rectangle {
        objectName: "bookingOverlay"
        anchors.fill: parent
        visible: importState.stage === ImportPageState.Booking
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            height: bookingColumn.implicitHeight + 48
            radius: 20
            color: page.Material.dialogColor
            ColumnLayout {
                id: bookingColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 16
                Label {
                    text: "正在导入"
                    font.pixelSize: 18
                    font.weight: Font.Medium
                }
                ProgressBar {
                    objectName: "bookingProgress"
                    Layout.fillWidth: true
                    value: importState.booking.progress
                }
                Label {
                    objectName: "bookingProgressText"
                    text: importState.booking.progressText
                    color: page.greyText
                }
                CompactButton {
                    objectName: "cancelImportButton"
                    Layout.alignment: Qt.AlignRight
                    text: "取消"
                    enabled: !importState.booking.cancelling
                    onClicked: importState.cancelImport()
                }
            }
        }
    }

    ImportMappingSheet {
        id: mappingSheet
        objectName: "mappingSheet"
        previewState: importState.preview
    }

    ImportRowSheet {
        id: rowSheet
        objectName: "rowSheet"
        previewState: importState.preview
    }
}
