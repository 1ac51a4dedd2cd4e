import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// The rows of a bill as they will be booked, what the import changes per account, and the
// button that books the ticked rows.
Item {
    id: view
    objectName: "previewView"

    required property ImportPageState pageState
    readonly property ImportFileState file: view.pageState.file
    readonly property ImportPreviewState preview: view.pageState.preview
    signal mappingRequested()
    signal rowRequested(int row)
    signal chooseAnother()

    readonly property color greyText: ThemeController.secondaryText

    // The file is not bound (pragma ComponentBehavior: Bound): Qt 6.4 makes a list's header
    // and footer in a context of their own, which a bound component refuses. The components
    // here reach the page's ids through their context, which qmllint cannot follow.
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "importRows"
        anchors.fill: parent
        anchors.bottomMargin: footer.height
        clip: true
        model: view.preview.rows
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: ColumnLayout {
            width: list.width
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                implicitHeight: summary.implicitHeight + 28
                radius: 16
                color: ThemeController.band
                ColumnLayout {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 6
                    Label {
                        objectName: "importFileName"
                        Layout.fillWidth: true
                        text: view.file.fileName
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        elide: Text.ElideMiddle
                    }
                    Label {
                        objectName: "importSource"
                        text: view.file.sourceText
                        color: view.greyText
                        font.pixelSize: 13
                    }
                    Label {
                        objectName: "importSummary"
                        text: view.preview.summaryText
                        font.pixelSize: 14
                    }
                    RowLayout {
                        Layout.topMargin: 4
                        spacing: 8
                        CompactButton {
                            objectName: "openMappingButton"
                            text: "账户与分类"
                            filled: true
                            onClicked: view.mappingRequested()
                        }
                        CompactButton {
                            objectName: "anotherFileButton"
                            text: "换一个文件"
                            onClicked: view.chooseAnother()
                        }
                    }
                }
            }

            // What the ticked rows change, per account.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: view.preview.accountChanges.length > 0
                spacing: 4
                Label {
                    text: "导入后账户余额变化"
                    color: view.greyText
                    font.pixelSize: 13
                }
                Repeater {
                    objectName: "accountChangeList"
                    model: view.preview.accountChanges
                    RowLayout {
                        id: accountChange
                        required property var modelData
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: accountChange.modelData.name; elide: Text.ElideRight }
                        Label {
                            text: accountChange.modelData.change
                            font.weight: Font.Medium
                            color: accountChange.modelData.positive ? ThemeController.success : ThemeController.error
                        }
                    }
                }
            }
            Item { implicitHeight: 4 }
        }

        delegate: ImportRowDelegate {
            width: list.width - 32
            x: 16
            onToggled: ticked => view.preview.setRowTicked(index, ticked)
            onOpened: view.rowRequested(index)
        }

        footer: Item { width: list.width; height: 16 }
    }
    // qmllint enable unqualified

    PinnedFooter {
        id: footer
        Label {
            objectName: "importBlocker"
            Layout.fillWidth: true
            visible: text !== ""
            text: view.preview.blockerText
            color: ThemeController.warning
            wrapMode: Text.Wrap
        }
        PrimaryButton {
            objectName: "startImportButton"
            Layout.fillWidth: true
            text: view.preview.importButtonText
            enabled: view.preview.canImport
            onClicked: view.pageState.startImport()
        }
    }
}
