import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// The two sides of a transfer on the entry screen, with the button that swaps them and the
// note button.
RowLayout {
    id: row
    property AddTransactionPageState entryState
    // The note button was tapped.
    signal noteRequested()

    spacing: 6
    TransferSide {
        objectName: "fromBox"
        Layout.fillWidth: true
        iconName: "arrow_upward"
        arrowColor: ThemeController.typeColor("expense")
        caption: "转出账户"
        text: row.entryState.fromAccountText
        placeholder: !row.entryState.hasFromAccount
        onClicked: row.entryState.showSelectAccountSheet(true)
    }
    RoundButton {
        objectName: "swapButton"
        flat: true
        enabled: row.entryState.canSwap
        ToolTip.visible: hovered
        ToolTip.text: "对调转出与转入"
        contentItem: Icon { name: "swap_horiz"; color: parent.enabled ? ThemeController.primary : ThemeController.secondaryText }
        onClicked: row.entryState.swapAccounts()
    }
    TransferSide {
        objectName: "toBox"
        Layout.fillWidth: true
        iconName: "arrow_downward"
        arrowColor: ThemeController.typeColor("income")
        caption: "转入账户"
        text: row.entryState.toAccountText
        placeholder: !row.entryState.hasToAccount
        onClicked: row.entryState.showSelectAccountSheet(false)
    }
    RoundButton {
        objectName: "transferNoteButton"
        flat: true
        contentItem: Icon {
            name: "notes"
            color: row.entryState.description.trim() !== "" ? ThemeController.primary : ThemeController.secondaryText
        }
        onClicked: row.noteRequested()
    }
}
