pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Investment

// The investment editor: a new holding, or the one passed along with the navigation. Funds and
// stocks can fetch their name and NAV by code.
AppPage {
    id: page

    AddInvestmentPageState {
        id: state
        investment: page.routeEntry.extra !== undefined ? page.routeEntry.extra : null
        onMessage: text => AppContext.showMessage(text)
        onCloseRequested: AppContext.router.pop()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "arrow_back"; size: 24; color: page.Material.foreground }
            ToolTip.visible: hovered
            ToolTip.text: AppShortcuts.tooltip("返回", "back")
            onClicked: AppContext.router.pop()
        }
        Label {
            objectName: "editorTitle"
            anchors.centerIn: parent
            text: state.title
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        ToolButton {
            objectName: "deleteInvestmentButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: state.editing
            contentItem: Icon { name: "delete"; size: 24; color: ThemeController.error }
            ToolTip.visible: hovered
            ToolTip.text: "删除此投资记录"
            onClicked: deleteDialog.open()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            x: (flick.width - width) / 2
            y: 16
            width: Math.min(flick.width - 48, 480)
            spacing: 18

            FormTextField {
                objectName: "investmentNameField"
                Layout.fillWidth: true
                label: "投资名称"
                placeholder: "例如: 沪深300指数"
                iconName: "label"
                text: state.name
                errorText: state.nameError
                onTextChanged: state.name = text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: "投资类型"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    opacity: 0.8
                }
                ComboBox {
                    id: typeBox
                    objectName: "investmentTypeBox"
                    Layout.fillWidth: true
                    model: state.typeLabels
                    implicitHeight: 52
                    currentIndex: state.typeIndex
                    onActivated: index => state.typeIndex = index
                    font.pixelSize: 16
                    delegate: ItemDelegate {
                        required property int index
                        required property string modelData
                        objectName: "typeOption_" + index
                        width: typeBox.width
                        text: modelData
                        highlighted: typeBox.highlightedIndex === index
                    }
                    background: Rectangle {
                        radius: 12
                        color: ThemeController.field
                        border.width: 1
                        border.color: ThemeController.fieldBorder
                    }
                }
            }

            FormTextField {
                objectName: "investmentCostField"
                Layout.fillWidth: true
                label: "投入总成本"
                placeholder: "0.00"
                iconName: "savings"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: state.cost
                errorText: state.costError
                onTextChanged: state.cost = text
            }

            FormTextField {
                objectName: "fundCodeField"
                Layout.fillWidth: true
                visible: state.showsCodeFields
                label: "基金/股票代码 (如: 005827)"
                placeholder: "005827"
                iconName: "tag"
                inputMethodHints: Qt.ImhDigitsOnly
                text: state.fundCode
                onTextChanged: state.fundCode = text
                onAccepted: state.fetchInfo()
                trailing: Item {
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolButton {
                        objectName: "fetchButton"
                        anchors.fill: parent
                        visible: !state.fetching
                        contentItem: Icon { name: "search"; size: 22; color: ThemeController.primary }
                        ToolTip.visible: hovered
                        ToolTip.text: "获取名称和净值"
                        onClicked: state.fetchInfo()
                    }
                    BusyIndicator {
                        objectName: "fetchProgress"
                        anchors.centerIn: parent
                        visible: state.fetching
                        running: visible
                        implicitWidth: 26
                        implicitHeight: 26
                        padding: 0
                    }
                }
            }

            FormTextField {
                objectName: "sharesField"
                Layout.fillWidth: true
                visible: state.showsCodeFields
                label: "持有份额"
                placeholder: "0.00"
                iconName: "pie_chart"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: state.shares
                onTextChanged: state.shares = text
            }

            FormTextField {
                objectName: "currentValueField"
                Layout.fillWidth: true
                label: "当前市值 (如果不填代码，需手动填写)"
                placeholder: "0.00"
                iconName: "trending_up"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: state.currentValue
                errorText: state.currentValueError
                onTextChanged: state.currentValue = text
            }

            PrimaryButton {
                objectName: "saveInvestmentButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "保存记录"
                onClicked: state.saveInvestment()
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteInvestmentDialog"
        title: "确认删除投资组合？"
        message: state.deleteQuestion
        confirmText: "确认删除"
        onConfirmed: state.deleteInvestment()
    }
}
