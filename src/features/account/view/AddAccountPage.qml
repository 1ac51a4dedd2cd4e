import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Account

// The account editor: a new account, or the one passed along with the navigation.
AppPage {
    id: page

    AddAccountPageState {
        id: state
        account: page.routeEntry.extra !== undefined ? page.routeEntry.extra : null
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
            objectName: "deleteAccountButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: state.editing
            enabled: !state.busy
            opacity: enabled ? 1 : 0.4
            contentItem: Icon { name: "delete"; size: 24; color: ThemeController.error }
            ToolTip.visible: hovered
            ToolTip.text: "删除此账户"
            onClicked: deleteDialog.open()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: (flick.width - width) / 2
            y: 16
            width: Math.min(flick.width - 48, 480)
            spacing: 20

            FormTextField {
                objectName: "accountNameField"
                Layout.fillWidth: true
                label: "账户名称"
                placeholder: "例如: 招商银行储蓄卡"
                iconName: "label"
                text: state.name
                errorText: state.nameError
                onTextChanged: state.name = text
            }
            FormTextField {
                objectName: "accountBalanceField"
                Layout.fillWidth: true
                label: "当前余额 (元)"
                placeholder: "0.00"
                iconName: "payments"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: state.balance
                errorText: state.balanceError
                onTextChanged: state.balance = text
                onAccepted: state.saveAccount()
            }
            PrimaryButton {
                objectName: "saveAccountButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "保存账户"
                busy: state.busy
                onClicked: state.saveAccount()
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteAccountDialog"
        title: "确认删除账户？"
        message: state.deleteQuestion
        confirmText: "确认删除"
        onConfirmed: state.deleteAccount()
    }
}
