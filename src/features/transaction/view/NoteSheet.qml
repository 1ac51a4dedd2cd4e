import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// The entry screen's note: a sheet with a text area (three lines show, a longer note scrolls
// inside it) and "完成".
BottomSheet {
    id: sheet
    property AddTransactionPageState entryState

    height: sheetColumn.implicitHeight + topPadding + 20
    onOpened: noteField.forceActiveFocus()
    ColumnLayout {
        id: sheetColumn
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 14
        Label { text: "添加备注"; font.pixelSize: 17; font.weight: Font.Bold }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(noteField.implicitHeight, 96)
            TextArea {
                id: noteField
                objectName: "noteField"
                placeholderText: "输入备注信息..."
                wrapMode: TextEdit.Wrap
                text: sheet.entryState.description
                onTextChanged: sheet.entryState.description = text
            }
        }
        PrimaryButton {
            objectName: "noteDoneButton"
            Layout.fillWidth: true
            text: "完成"
            onClicked: sheet.close()
        }
    }
}
