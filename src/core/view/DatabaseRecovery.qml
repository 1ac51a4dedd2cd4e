import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The database failed its check at start and a sound backup exists: offered in a small window of
// its own before the program goes on, so that a user without a terminal gets the ledger back.
// Its rules are DatabaseRecoveryState's; closing the window ends the program and changes
// nothing, unless a restore is under way.
ApplicationWindow {
    id: window

    required property DatabaseRecoveryState recovery
    required property string dataFolder

    title: "Pennyloft"
    visible: true
    width: 480
    height: Math.max(320, content.implicitHeight + 48)
    minimumWidth: 360

    Material.theme: ThemeController.dark ? Material.Dark : Material.Light
    Material.primary: ThemeController.primary
    Material.accent: ThemeController.primary
    color: Material.backgroundColor

    onClosing: close => close.accepted = !window.recovery.busy

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        RowLayout {
            spacing: 10
            Icon {
                name: "restore"
                size: 28
                color: ThemeController.warning
            }
            Label {
                objectName: "databaseRecoveryTitle"
                Layout.fillWidth: true
                text: "本地数据库已损坏"
                font.pixelSize: 20
                font.weight: Font.Bold
            }
        }
        Label {
            Layout.fillWidth: true
            text: "启动时发现本地数据库无法读取。可以用最新的备份换掉它：损坏的文件会移到一旁保留，不会删除。"
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.25
        }
        Label {
            objectName: "databaseRecoveryBackup"
            Layout.fillWidth: true
            text: window.recovery.backupText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Label {
            objectName: "databaseRecoveryError"
            Layout.fillWidth: true
            visible: text !== ""
            text: window.recovery.errorText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: ThemeController.error
        }
        Label {
            Layout.fillWidth: true
            text: "你的数据在：\n" + window.dataFolder
            wrapMode: Text.Wrap
            font.pixelSize: 13
            opacity: 0.7
        }
        Item { Layout.fillHeight: true }
        PrimaryButton {
            objectName: "databaseRecoveryRestore"
            Layout.fillWidth: true
            text: "从最新备份恢复"
            iconName: "restore"
            busy: window.recovery.busy
            onClicked: window.recovery.restore()
        }
        CompactButton {
            objectName: "databaseRecoveryStartEmpty"
            Layout.alignment: Qt.AlignHCenter
            enabled: !window.recovery.busy
            text: "不恢复，换用新的空数据库"
            font.pixelSize: 14
            onClicked: window.recovery.startEmpty()
        }
    }
}
