import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Asset

// The reset of all financial data, behind a typed confirmation. It cannot be dismissed by
// tapping beside it, and while the reset runs nothing in it can be used.
ConfirmDialog {
    id: dialog

    required property DataResetState resetState

    objectName: "resetDialog"
    title: "清空所有财务数据"
    titleColor: ThemeController.error
    iconName: "warning"
    iconColor: ThemeController.error
    message: "⚠️ 此操作为高危不可逆操作！\n\n将彻底永久删除您名下的：\n• 所有资产账户与余额\n• 全部支出/收入/转账流水\n• 所有预算设置与已用统计\n• 全部羊毛返现记录\n• 所有基金与投资记录\n• 本地离线缓存快照\n\n清空后账号将完全恢复为全新初始状态。"
    confirmText: "彻底清空"
    filledConfirm: true
    dismissible: false
    closeOnConfirm: false
    buttonsEnabled: !resetState.busy
    confirmEnabled: resetState.canConfirm

    onAboutToShow: {
        resetState.beginReset();
        confirmationField.text = "";
    }
    onOpened: confirmationField.forceActiveFocus()
    onConfirmed: resetState.confirmReset()

    Connections {
        target: dialog.resetState
        function onResetEnded() { dialog.close(); }
    }

    Label {
        Layout.fillWidth: true
        text: "为防止误触，请输入「确认清空」："
        font.pixelSize: 15
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
    TextField {
        id: confirmationField
        objectName: "resetConfirmationField"
        Layout.fillWidth: true
        placeholderText: "请输入“确认清空”"
        enabled: !dialog.resetState.busy
        onTextChanged: dialog.resetState.confirmationText = text
    }
    RowLayout {
        objectName: "resetProgress"
        visible: dialog.resetState.busy
        spacing: 10
        BusyIndicator {
            running: visible
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
        }
        Label {
            text: "正在安全清空数据..."
            color: ThemeController.secondaryText
            font.pixelSize: 14
        }
    }
}
