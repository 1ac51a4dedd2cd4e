import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// One row of the preview: whether it is imported, its type, account (and the receiving account
// of a transfer) and category. Changes apply at once.
BottomSheet {
    id: sheet

    required property ImportPreviewState previewState
    property int row: -1
    property var details: ({})

    height: Math.min(parent ? parent.height * 0.85 : 640, content.implicitHeight + 72)

    function openRow(index) {
        row = index
        details = previewState.rowDetails(index)
        if (details.title !== undefined)
            open()
    }
    function refresh() {
        if (row >= 0)
            details = previewState.rowDetails(row)
    }
    Connections {
        target: sheet.previewState
        function onChanged() { sheet.refresh() }
    }

    function accountNames() {
        const names = ["（不选）"]
        for (const option of sheet.previewState.accountOptions)
            names.push(option.name)
        return names
    }
    function accountIndex(accountId) {
        const options = sheet.previewState.accountOptions
        for (let i = 0; i < options.length; ++i) {
            if (options[i].id === accountId)
                return i + 1
        }
        return 0
    }
    function accountAt(choice) {
        return choice === 0 ? -1 : sheet.previewState.accountOptions[choice - 1].id
    }

    ColumnLayout {
        id: content
        x: 20
        width: parent.width - 40
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "rowSheetTitle"
                Layout.fillWidth: true
                text: sheet.details.title || ""
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            ToolButton {
                contentItem: Icon { name: "close"; size: 22; color: sheet.Material.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "完成"
                onClicked: sheet.close()
            }
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: sheet.details.note || ""
            color: ThemeController.secondaryText
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: sheet.details.reason ? "跳过：" + sheet.details.reason : ""
            color: ThemeController.warning
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: "导入这一行" }
            Switch {
                objectName: "rowTicked"
                checked: sheet.details.ticked === true
                enabled: sheet.details.tickable === true
                onToggled: sheet.previewState.setRowTicked(sheet.row, checked)
            }
        }

        SegmentedControl {
            Layout.fillWidth: true
            segmentNamePrefix: "rowType_"
            segments: Array.from(LedgerTypes.entries, entry => ({ value: entry.type, label: entry.word, color: ThemeController.typeColor(entry.type) }))
            current: sheet.details.type || ""
            onChosen: value => sheet.previewState.setRowType(sheet.row, value)
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 8

            Label { text: sheet.details.type === "income" ? "收入账户" : sheet.details.type === "transfer" ? "转出账户" : "支出账户" }
            FieldComboBox {
                objectName: "rowAccount"
                Layout.fillWidth: true
                model: sheet.accountNames()
                currentIndex: sheet.accountIndex(sheet.details.account)
                onActivated: choice => sheet.previewState.setRowAccount(sheet.row, sheet.accountAt(choice))
            }

            Label { visible: sheet.details.type === "transfer"; text: "转入账户" }
            FieldComboBox {
                objectName: "rowToAccount"
                Layout.fillWidth: true
                visible: sheet.details.type === "transfer"
                model: sheet.accountNames()
                currentIndex: sheet.accountIndex(sheet.details.toAccount)
                onActivated: choice => sheet.previewState.setRowToAccount(sheet.row, sheet.accountAt(choice))
            }

            Label { visible: sheet.details.type !== "transfer"; text: "分类" }
            FieldComboBox {
                objectName: "rowCategory"
                Layout.fillWidth: true
                visible: sheet.details.type !== "transfer"
                model: sheet.details.categories || []
                currentIndex: (sheet.details.categories || []).indexOf(sheet.details.category)
                onActivated: choice => sheet.previewState.setRowCategory(sheet.row, sheet.details.categories[choice])
            }
        }
        Item { implicitHeight: 8 }
    }
}
