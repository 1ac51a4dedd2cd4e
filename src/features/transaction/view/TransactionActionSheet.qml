import QtQuick
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// What can be done with the chosen transaction: edit it, delete it (after a confirmation the
// screen shows), or record a cashback for an expense.
BottomSheet {
    id: sheet
    property TransactionListPageState listState
    // "删除该笔流水": the screen asks for confirmation.
    signal deleteRequested()

    height: actionColumn.implicitHeight + topPadding + 16
    ColumnLayout {
        id: actionColumn
        anchors.fill: parent
        spacing: 0
        SheetAction {
            objectName: "editAction"
            iconName: "edit"
            text: "编辑流水"
            tone: ThemeController.primary
            onClicked: {
                sheet.close()
                AppContext.router.push("/add_transaction", sheet.listState.chosenTransaction())
            }
        }
        SheetAction {
            objectName: "deleteAction"
            iconName: "delete"
            text: "删除该笔流水"
            tone: ThemeController.error
            textColor: ThemeController.error
            onClicked: {
                sheet.close()
                sheet.deleteRequested()
            }
        }
        SheetAction {
            objectName: "cashbackAction"
            visible: sheet.listState.chosenIsExpense
            iconName: "monetization_on"
            text: "记录返利"
            tone: ThemeController.cashback
            onClicked: {
                sheet.close()
                sheet.listState.recordCashbackForChosen()
            }
        }
    }
}
