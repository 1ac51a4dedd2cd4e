pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// A bank's CSV: which column holds the date, the amount (or the money out and in), the note,
// the counterparty and the direction. The choice is remembered for files with the same header.
// The columns scroll; the button that goes on stays at the bottom, always in sight.
Item {
    id: view
    objectName: "columnsView"

    required property ImportPageState pageState
    readonly property ImportFileState file: view.pageState.file
    signal chooseAnother()

    readonly property color greyText: ThemeController.secondaryText

    Flickable {
        id: columnsScroll
        anchors.fill: parent
        anchors.bottomMargin: footer.height
        contentHeight: column.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 8
            width: columnsScroll.width - 32
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: view.file.fileName
                font.pixelSize: 17
                font.weight: Font.Medium
                elide: Text.ElideMiddle
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "这个文件不是支付宝或微信支付的账单。请告诉我们每一列是什么，下次遇到同样表头的文件会自动套用。"
                color: view.greyText
            }

            // The first rows of the file, to see what each column holds.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: sample.implicitHeight + 16
                radius: 12
                color: ThemeController.band
                clip: true
                Flickable {
                    id: sample
                    anchors.fill: parent
                    anchors.margins: 8
                    implicitHeight: sampleGrid.implicitHeight
                    contentWidth: sampleGrid.implicitWidth
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.HorizontalFlick
                    GridLayout {
                        id: sampleGrid
                        columns: Math.max(1, view.file.columnNames.length)
                        columnSpacing: 16
                        rowSpacing: 4
                        Repeater {
                            model: view.file.columnNames
                            Label {
                                required property string modelData
                                text: modelData
                                font.weight: Font.Bold
                                font.pixelSize: 13
                            }
                        }
                        Repeater {
                            model: view.file.sampleRows
                            Repeater {
                                id: sampleRow
                                required property var modelData
                                model: sampleGrid.columns
                                Label {
                                    required property int index
                                    text: index < sampleRow.modelData.length ? sampleRow.modelData[index] : ""
                                    font.pixelSize: 13
                                    color: view.greyText
                                }
                            }
                        }
                    }
                }
            }

            Repeater {
                model: view.file.columnFields
                RowLayout {
                    id: field
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        Layout.preferredWidth: 140
                        text: field.modelData.label
                        wrapMode: Text.Wrap
                    }
                    FieldComboBox {
                        objectName: "column_" + field.modelData.key
                        Layout.fillWidth: true
                        model: ["（不使用）", ...view.file.columnNames]
                        currentIndex: field.modelData.column + 1
                        onActivated: index => view.file.chooseColumn(field.modelData.key, index - 1)
                    }
                }
            }

            Label {
                objectName: "columnProblem"
                Layout.fillWidth: true
                visible: text !== ""
                text: view.file.columnProblem
                color: ThemeController.warning
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: view.pageState.errorText !== ""
                text: view.pageState.errorText
                color: ThemeController.error
                wrapMode: Text.Wrap
            }
        }
    }

    PinnedFooter {
        id: footer
        PrimaryButton {
            objectName: "confirmColumnsButton"
            Layout.fillWidth: true
            text: "继续"
            enabled: view.file.columnProblem === ""
            onClicked: view.pageState.confirmColumns()
        }
        CompactButton {
            Layout.alignment: Qt.AlignHCenter
            text: "换一个文件"
            onClicked: view.chooseAnother()
        }
    }
}
