import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The mapping editor: the account each payment method of the bill goes to, and the category
// each of its source categories becomes. Choices apply to every row with that text (but the
// rows changed by hand) and are remembered for the next bill.
BottomSheet {
    id: sheet

    required property ImportPageState pageState

    height: Math.min(parent ? parent.height * 0.85 : 640, content.implicitHeight + 72)

    // The account choices of a method: none, each account, then a new account named like it.
    function accountChoices(label) {
        const names = ["（不选）"]
        for (const option of sheet.pageState.accountOptions)
            names.push(option.name)
        names.push("新建账户“" + label + "”")
        return names
    }
    function accountIndex(accountId) {
        const options = sheet.pageState.accountOptions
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
                model: sheet.pageState.methodMappings
                RowLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.preferredWidth: content.width * 0.45
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: modelData.rows + " 行"
                            color: ThemeController.secondaryText
                            font.pixelSize: 12
                        }
                    }
                    FieldComboBox {
                        objectName: "methodAccount" + index
                        Layout.fillWidth: true
                        model: sheet.accountChoices(modelData.label)
                        currentIndex: sheet.accountIndex(modelData.accountId)
                        onActivated: choice => {
                            if (choice === count - 1)
                                sheet.pageState.createAccountFor(modelData.method)
                            else if (choice === 0)
                                sheet.pageState.mapMethod(modelData.method, -1)
                            else
                                sheet.pageState.mapMethod(modelData.method, sheet.pageState.accountOptions[choice - 1].id)
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                visible: sheet.pageState.categoryMappings.length > 0
                text: "来源分类 → 分类"
                color: ThemeController.secondaryText
                font.pixelSize: 13
            }
            Repeater {
                objectName: "categoryMappings"
                model: sheet.pageState.categoryMappings
                RowLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.preferredWidth: content.width * 0.45
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: modelData.typeText + " · " + modelData.rows + " 行"
                            color: ThemeController.secondaryText
                            font.pixelSize: 12
                        }
                    }
                    FieldComboBox {
                        objectName: "sourceCategory" + index
                        Layout.fillWidth: true
                        model: modelData.options
                        currentIndex: modelData.options.indexOf(modelData.category)
                        onActivated: choice => sheet.pageState.mapCategory(modelData.type, modelData.source, modelData.options[choice])
                    }
                }
            }
        }
    }
}
