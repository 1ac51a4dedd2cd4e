import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Records one expense, income or transfer, or changes one (a TransactionModel as the extra).
// The keypad also answers the keyboard: digits, the point, Backspace, Escape and Enter.
AppPage {
    id: page
    objectName: "addTransactionPage"

    readonly property color typeColor: pageState.typeColor
    readonly property color boxColor: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
    readonly property color greyText: page.Material.hintTextColor

    AddTransactionPageState {
        id: pageState
        onMessage: (text, tone, ms) => AppContext.showMessage(text, tone, ms)
        onAccountPickerRequested: pickerSheet.open()
        onAccountPickerDone: pickerSheet.close()
        onSaved: AppContext.router.pop()
    }
    // Back without saving; a save under way finishes in the ledger without touching the screen.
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
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 4
        spacing: 12

        // Type tabs
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 12
            color: page.boxColor
            RowLayout {
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                Repeater {
                    model: LedgerTypes.entries
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool selected: pageState.selectedType === modelData.type
                        objectName: "typeTab_" + modelData.type
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 9
                        // The type's colour at alpha 0x26 behind the selected tab.
                        color: selected ? Qt.rgba(modelData.color.r, modelData.color.g, modelData.color.b, 0x26 / 255) : "transparent"
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Label {
                            anchors.centerIn: parent
                            text: modelData.word
                            font.pixelSize: 15
                            font.weight: parent.selected ? Font.Bold : Font.Normal
                            color: parent.selected ? modelData.color : page.greyText
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: pageState.selectType(modelData.type)
                        }
                    }
                }
            }
        }

        // Amount
        Label {
            objectName: "amountLabel"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "￥" + pageState.amountText
            font.pixelSize: pageState.amountFontSize
            font.weight: Font.Black
            color: page.typeColor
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
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                TransferSide {
                    objectName: "fromBox"
                    Layout.fillWidth: true
                    iconName: "arrow_upward"
                    discColor: "#FFEBEE"
                    arrowColor: "#E53935"
                    caption: "转出账户"
                    text: pageState.fromAccountText
                    placeholder: !pageState.hasFromAccount
                    onClicked: pageState.showSelectAccountSheet(true)
                }
                RoundButton {
                    objectName: "swapButton"
                    flat: true
                    enabled: pageState.canSwap
                    ToolTip.visible: hovered
                    ToolTip.text: "对调转出与转入"
                    contentItem: Icon { name: "swap_horiz"; color: parent.enabled ? ThemeController.primary : page.greyText }
                    onClicked: pageState.swapAccounts()
                }
                TransferSide {
                    objectName: "toBox"
                    Layout.fillWidth: true
                    iconName: "arrow_downward"
                    discColor: "#E8F5E9"
                    arrowColor: "#2E7D32"
                    caption: "转入账户"
                    text: pageState.toAccountText
                    placeholder: !pageState.hasToAccount
                    onClicked: pageState.showSelectAccountSheet(false)
                }
                RoundButton {
                    objectName: "transferNoteButton"
                    flat: true
                    contentItem: Icon {
                        name: "notes"
                        color: pageState.description.trim() !== "" ? ThemeController.primary : page.greyText
                    }
                    onClicked: descriptionSheet.open()
                }
            }
            Rectangle {
                objectName: "budgetRow"
                Layout.fillWidth: true
                implicitHeight: budgetContent.implicitHeight + 20
                radius: 12
                color: pageState.includeInBudget ? (ThemeController.dark ? "#1A2A3D" : "#E3F2FD") : page.boxColor
                border.width: pageState.includeInBudget ? 1 : 0
                border.color: "#1E88E5"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pageState.toggleIncludeInBudget()
                }
                RowLayout {
                    id: budgetContent
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 10
                    Icon {
                        name: pageState.includeInBudget ? "check_circle" : "pie_chart_outline"
                        color: pageState.includeInBudget ? "#1E88E5" : page.greyText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "计入转出账户预算"; font.pixelSize: 14; font.weight: Font.Medium }
                        Label {
                            Layout.fillWidth: true
                            text: "适用于亲情卡/生活费划拨，扣除转出卡预算"
                            font.pixelSize: 12
                            color: page.greyText
                            wrapMode: Text.Wrap
                        }
                    }
                    Switch {
                        objectName: "budgetSwitch"
                        checked: pageState.includeInBudget
                        onToggled: pageState.includeInBudget = checked
                    }
                }
            }
        }

        // Category chips (expense, income)
        ListView {
            id: categoryRow
            objectName: "categoryRow"
            visible: pageState.selectedType !== "transfer"
            Layout.fillWidth: true
            implicitHeight: 40
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: pageState.categories.concat(["自定义"])
            // The chosen chip is always in view, also when it is one of the last (an edited
            // record's category, or one just added).
            function showSelected() {
                const index = pageState.categories.indexOf(pageState.selectedCategory)
                if (index >= 0)
                    positionViewAtIndex(index, ListView.Contain)
            }
            readonly property string selected: pageState.selectedCategory
            onSelectedChanged: Qt.callLater(showSelected)
            onCountChanged: Qt.callLater(showSelected)
            onWidthChanged: Qt.callLater(showSelected)
            delegate: Rectangle {
                required property string modelData
                required property int index
                readonly property bool custom: index === pageState.categories.length
                readonly property bool selected: !custom && pageState.selectedCategory === modelData
                objectName: "categoryChip_" + modelData
                height: 36
                width: chipRow.implicitWidth + 24
                radius: 18
                color: selected ? Qt.rgba(page.typeColor.r, page.typeColor.g, page.typeColor.b, 0.14) : page.boxColor
                border.width: selected ? 1 : 0
                border.color: page.typeColor
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        name: parent.parent.custom ? "add_circle_outline" : pageState.categoryIcon(modelData)
                        size: 18
                        color: parent.parent.selected ? page.typeColor : page.greyText
                    }
                    Label {
                        text: modelData
                        font.pixelSize: 14
                        font.weight: parent.parent.selected ? Font.Bold : Font.Normal
                        color: parent.parent.selected ? page.typeColor : page.Material.foreground
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: parent.custom ? categoryDialog.open() : pageState.selectCategory(modelData)
                }
            }
        }

        Item { Layout.fillHeight: true }

        // Keypad
        GridLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(page.height * 0.36, 300)
            columns: 4
            rowSpacing: 8
            columnSpacing: 8
            Repeater {
                model: ["7", "8", "9", "⌫", "4", "5", "6", "C", "1", "2", "3", "."]
                delegate: KeypadKey {
                    required property string modelData
                    objectName: "key_" + (modelData === "⌫" ? "back" : modelData === "." ? "point" : modelData)
                    label: modelData
                    isAction: modelData === "⌫" || modelData === "C" || modelData === "."
                    onClicked: { pageState.pressKey(modelData); keys.forceActiveFocus() }
                }
            }
            KeypadKey {
                objectName: "key_0"
                Layout.columnSpan: 2
                label: "0"
                onClicked: { pageState.pressKey("0"); keys.forceActiveFocus() }
            }
            Rectangle {
                objectName: "saveButton"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 14
                color: page.typeColor
                opacity: saveArea.pressed ? 0.85 : 1
                Label {
                    anchors.centerIn: parent
                    visible: !pageState.isSaving
                    text: pageState.saveText
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    objectName: "saveBusy"
                    anchors.centerIn: parent
                    visible: pageState.isSaving
                    running: pageState.isSaving
                    width: 28
                    height: 28
                    Material.accent: "white"
                }
                MouseArea {
                    id: saveArea
                    anchors.fill: parent
                    enabled: !pageState.isSaving
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pageState.save()
                }
            }
        }
    }

    component EntryBox: Rectangle {
        id: box
        readonly property color boxTone: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
        readonly property color greyTone: Material.hintTextColor
        property string iconName
        property string text
        property bool placeholder
        signal clicked()
        implicitHeight: 48
        radius: 12
        color: boxHover.hovered ? Qt.darker(box.boxTone, 1.1) : box.boxTone
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Icon { name: box.iconName; size: 20; color: box.greyTone }
            Label {
                Layout.fillWidth: true
                text: box.text
                elide: Text.ElideRight
                font.pixelSize: 14
                color: box.placeholder ? box.greyTone : box.Material.foreground
            }
        }
        HoverHandler { id: boxHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: box.clicked() }
    }

    component TransferSide: Rectangle {
        id: side
        readonly property color boxTone: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
        readonly property color greyTone: Material.hintTextColor
        property string iconName
        property color discColor
        property color arrowColor
        property string caption
        property string text
        property bool placeholder
        signal clicked()
        implicitHeight: 60
        radius: 12
        color: side.boxTone
        RowLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            Rectangle {
                width: 32; height: 32; radius: 16
                color: ThemeController.dark ? Qt.rgba(side.arrowColor.r, side.arrowColor.g, side.arrowColor.b, 0.2) : side.discColor
                Icon { anchors.centerIn: parent; name: side.iconName; size: 18; color: side.arrowColor }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: side.caption; font.pixelSize: 11; color: side.greyTone }
                Label {
                    Layout.fillWidth: true
                    text: side.text
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: side.placeholder ? Font.Normal : Font.Medium
                    color: side.placeholder ? side.greyTone : side.Material.foreground
                }
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: side.clicked() }
    }

    component KeypadKey: Rectangle {
        id: key
        readonly property color boxTone: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
        readonly property color greyTone: Material.hintTextColor
        property string label
        property bool isAction: false
        signal clicked()
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 14
        color: keyArea.pressed ? Qt.darker(base, 1.15) : base
        readonly property color base: isAction ? Qt.rgba(ThemeController.primary.r, ThemeController.primary.g,
                                                          ThemeController.primary.b, 0.12) : key.boxTone
        Label {
            anchors.centerIn: parent
            visible: key.label !== "⌫"
            text: key.label
            font.pixelSize: 24
            font.weight: Font.Medium
            color: key.isAction ? ThemeController.primary : key.Material.foreground
        }
        Icon {
            anchors.centerIn: parent
            visible: key.label === "⌫"
            name: "backspace"
            color: ThemeController.primary
        }
        MouseArea { id: keyArea; anchors.fill: parent; onClicked: key.clicked() }
    }

    AccountPickerSheet {
        id: pickerSheet
        picker: pageState.picker
        onChosen: row => pageState.chooseAccount(row)
        onAddAccount: { pickerSheet.close(); AppContext.router.push("/add_account") }
    }

    BottomSheet {
        id: descriptionSheet
        objectName: "descriptionSheet"
        height: sheetColumn.implicitHeight + topPadding + 20
        onOpened: noteField.forceActiveFocus()
        onClosed: keys.forceActiveFocus()
        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 14
            Label { text: "添加备注"; font.pixelSize: 17; font.weight: Font.Bold }
            // Three lines show; a longer note scrolls inside the field.
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(noteField.implicitHeight, 96)
                TextArea {
                    id: noteField
                    objectName: "noteField"
                    placeholderText: "输入备注信息..."
                    wrapMode: TextEdit.Wrap
                    text: pageState.description
                    onTextChanged: pageState.description = text
                }
            }
            PrimaryButton {
                objectName: "noteDoneButton"
                Layout.fillWidth: true
                text: "完成"
                onClicked: descriptionSheet.close()
            }
        }
    }

    ConfirmDialog {
        id: categoryDialog
        objectName: "addCategoryDialog"
        title: pageState.addCategoryTitle
        confirmText: "添加"
        confirmColor: ThemeController.primary
        closeOnConfirm: false
        onOpened: categoryField.forceActiveFocus()
        onClosed: keys.forceActiveFocus()
        onConfirmed: if (pageState.addCustomCategory()) categoryDialog.close()
        TextField {
            id: categoryField
            objectName: "newCategoryField"
            Layout.fillWidth: true
            placeholderText: "例如: 水电费、红包"
            text: pageState.newCategoryText
            onTextChanged: pageState.newCategoryText = text
            onAccepted: categoryDialog.confirmed()
        }
    }
}
