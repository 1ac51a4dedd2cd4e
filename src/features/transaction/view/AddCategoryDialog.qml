import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// Adds a category of the selected type; it stays open while the name is blank.
ConfirmDialog {
    id: dialog
    property AddTransactionPageState entryState

    title: entryState.addCategoryTitle
    confirmText: "添加"
    confirmColor: ThemeController.primary
    closeOnConfirm: false
    onOpened: categoryField.forceActiveFocus()
    onConfirmed: if (dialog.entryState.addCustomCategory()) dialog.close()
    TextField {
        id: categoryField
        objectName: "newCategoryField"
        Layout.fillWidth: true
        placeholderText: "例如: 水电费、红包"
        text: dialog.entryState.newCategoryText
        onTextChanged: dialog.entryState.newCategoryText = text
        onAccepted: dialog.confirmed()
    }
}
