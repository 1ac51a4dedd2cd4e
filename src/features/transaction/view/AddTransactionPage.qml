import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// Records one expense, income or transfer, or changes one (a TransactionModel as the extra).
// The keypad also answers the keyboard: digits, the point, Backspace, Escape and Enter.
AppPage {
    id: page
    objectName: "addTransactionPage"

    AddTransactionPageState {
        id: pageState
        onMessage: (text, tone, ms) => AppContext.showMessage(text, tone, ms)
        onAccountPickerRequested: pickerSheet.open()
        onAccountPickerDone: pickerSheet.close()
        onSaved: AppContext.router.pop()
    }
    // Back without saving; a save under way finishes in the ledger without touching the screen.
    // Escape and Alt+Left close the screen as its close button does.
    shortcutActions: ({ back: () => page.close() })

    // In a desktop window the entry screen keeps a phone's proportions: a column no wider than
    // a sheet, no taller than sheetHeight, centred, so that the keypad's keys stay key-sized.
    maxContentWidth: 520
    readonly property int sheetHeight: width > ContentLayout.twoColumnsFrom ? 780 : height

    function close() {
        pageState.close()
        AppContext.router.pop()
    }

    // A location such as "/add_transaction?type=transfer&sheet=picker" starts on a type and opens
    // a sheet ("picker", "note") or the dialog ("category") straight away, so that every state
    // of the screen can be reached by its address.
    Component.onCompleted: {
        pageState.open(page.routeEntry.extra)
        keys.forceActiveFocus()
        const query = page.routeEntry.query || {}
        if (query.type)
            pageState.selectType(query.type)
        if (query.sheet === "picker" && pageState.selectedType === "transfer")
            pageState.showSelectAccountSheet(true)
        else if (query.sheet === "picker")
            pageState.showAccountBoxPicker()
        else if (query.sheet === "note")
            descriptionSheet.open()
        if (query.dialog === "category")
            categoryDialog.open()
    }

    Item {
        id: keys
        focus: true
        Keys.onPressed: event => {
            if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9)
                pageState.pressKey(String(event.key - Qt.Key_0))
            else if (event.key === Qt.Key_Period || event.key === Qt.Key_Comma)
                pageState.pressKey(".")
            else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete)
                pageState.pressKey("⌫")
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                pageState.save()
            else if (event.key === Qt.Key_Escape)
                page.close()
            else
                return
            event.accepted = true
        }
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        ToolButton {
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "close"; color: page.Material.foreground }
            ToolTip.visible: hovered
            ToolTip.text: AppShortcuts.tooltip("关闭", "back")
            onClicked: page.close()
        }
        Label {
            objectName: "entryTitle"
            anchors.centerIn: parent
            text: pageState.title
            font.pixelSize: 18
            font.weight: Font.Bold
        }
    }

    ColumnLayout {
        objectName: "entryColumn"
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: Math.max(4, (parent.height - page.sheetHeight) / 2)
        anchors.bottomMargin: Math.max(16, (parent.height - page.sheetHeight) / 2)
        spacing: 12

        SegmentedControl {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 12
            color: ThemeController.box
            padding: 4
            segmentRadius: 9
            fontSize: 15
            fadeMs: 150
            segmentNamePrefix: "typeTab_"
            segments: Array.from(LedgerTypes.entries, entry => ({ value: entry.type, label: entry.word, color: ThemeController.typeColor(entry.type) }))
            current: pageState.selectedType
            onChosen: type => pageState.selectType(type)
        }

        Label {
            objectName: "amountLabel"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "￥" + pageState.amountText
            font.pixelSize: pageState.amountFontSize
            font.weight: Font.Black
            color: ThemeController.typeColor(pageState.selectedType)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }

        // Account and note (expense, income)
        RowLayout {
            visible: pageState.selectedType !== "transfer"
            Layout.fillWidth: true
            spacing: 10
            EntryBox {
                objectName: "accountBox"
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                iconName: "account_balance_wallet"
                text: pageState.accountBoxText
                placeholder: pageState.accountBoxEmpty
                onClicked: pageState.showAccountBoxPicker()
            }
            EntryBox {
                objectName: "noteBox"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                iconName: "notes"
                text: pageState.description.trim() !== "" ? pageState.description : "备注"
                placeholder: pageState.description.trim() === ""
                onClicked: descriptionSheet.open()
            }
        }

        // Transfer sides, swap, note and budget switch
        ColumnLayout {
            visible: pageState.selectedType === "transfer"
            Layout.fillWidth: true
            spacing: 10
            TransferAccounts {
                Layout.fillWidth: true
                entryState: pageState
                onNoteRequested: descriptionSheet.open()
            }
            BudgetSwitchRow {
                objectName: "budgetRow"
                Layout.fillWidth: true
                entryState: pageState
            }
        }

        CategoryChips {
            objectName: "categoryRow"
            visible: pageState.selectedType !== "transfer"
            Layout.fillWidth: true
            entryState: pageState
            onAddCategory: categoryDialog.open()
        }

        Item { Layout.fillHeight: true }

        AmountKeypad {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(page.height * 0.36, 300)
            entryState: pageState
            onKeyPressed: keys.forceActiveFocus()
        }
    }

    AccountPickerSheet {
        id: pickerSheet
        picker: pageState.picker
        onChosen: row => pageState.chooseAccount(row)
        onAddAccount: { pickerSheet.close(); AppContext.router.push("/add_account") }
    }

    NoteSheet {
        id: descriptionSheet
        objectName: "descriptionSheet"
        entryState: pageState
        onClosed: keys.forceActiveFocus()
    }

    AddCategoryDialog {
        id: categoryDialog
        objectName: "addCategoryDialog"
        entryState: pageState
        onClosed: keys.forceActiveFocus()
    }
}
