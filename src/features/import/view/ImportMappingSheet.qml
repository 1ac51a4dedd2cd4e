pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Import

// The mapping editor: the account each payment method of the bill goes to, and the category
// each of its source categories becomes. Choices apply to every row with that text (but the
// rows changed by hand) and are remembered for the next bill.
BottomSheet {
    id: sheet

    required property ImportPreviewState previewState

    height: Math.min(parent ? parent.height * 0.85 : 640, content.implicitHeight + 72)

    // The account choices of a method: none, each account, then a new account named like it.
    function accountChoices(label) {
        const names = ["（不选）"]
        for (const option of sheet.previewState.accountOptions)
            names.push(option.name)
        names.push("新建账户“" + label + "”")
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

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            x: 20
            width: parent.width - 40
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "账户与分类"
                    font.pixelSize: 18
                    font.weight: Font.Medium
                }
                ToolButton {
                    objectName: "closeMappingButton"
                    contentItem: Icon { name: "close"; size: 22; color: sheet.Material.foreground }
                    ToolTip.visible: hovered
                    ToolTip.text: "完成"
                    onClicked: sheet.close()
                }
            }

            Label {
                text: "付款方式 → 账户"
                color: ThemeController.secondaryText
                font.pixelSize: 13
            }
            Repeater {
                objectName: "methodMappings"
                model: sheet.previewState.methodMappings
                RowLayout {
                    id: methodRow
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.preferredWidth: content.width * 0.45
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: methodRow.modelData.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: methodRow.modelData.rows + " 行"
                            color: ThemeController.secondaryText
                            font.pixelSize: 12
                        }
                    }
                    FieldComboBox {
                        objectName: "methodAccount" + methodRow.index
                        Layout.fillWidth: true
                        model: sheet.accountChoices(methodRow.modelData.label)
                        currentIndex: sheet.accountIndex(methodRow.modelData.accountId)
                        onActivated: choice => {
                            if (choice === count - 1)
                                sheet.previewState.createAccountFor(methodRow.modelData.method)
                            else if (choice === 0)
                                sheet.previewState.mapMethod(methodRow.modelData.method, -1)
                            else
                                sheet.previewState.mapMethod(methodRow.modelData.method, sheet.previewState.accountOptions[choice - 1].id)
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                visible: sheet.previewState.categoryMappings.length > 0
                text: "来源分类 → 分类"
                color: ThemeController.secondaryText
                font.pixelSize: 13
            }
            Repeater {
                objectName: "categoryMappings"
                model: sheet.previewState.categoryMappings
                RowLayout {
                    id: categoryRow
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.preferredWidth: content.width * 0.45
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: categoryRow.modelData.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: categoryRow.modelData.typeText + " · " + categoryRow.modelData.rows + " 行"
                            color: ThemeController.secondaryText
                            font.pixelSize: 12
                        }
                    }
                    FieldComboBox {
                        objectName: "sourceCategory" + categoryRow.index
                        Layout.fillWidth: true
                        model: categoryRow.modelData.options
                        currentIndex: categoryRow.modelData.options.indexOf(categoryRow.modelData.category)
                        onActivated: choice => sheet.previewState.mapCategory(categoryRow.modelData.type, categoryRow.modelData.source, categoryRow.modelData.options[choice])
                    }
                }
            }
        }
    }
}
