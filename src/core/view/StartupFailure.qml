import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Why the program cannot start, in a small window of its own that needs nothing but the window
// toolkit: no backend, no router. Closing it ends the program.
ApplicationWindow {
    id: window

    required property string reason
    required property string dataFolder

    title: "Pennyloft"
    visible: true
    width: 480
    height: Math.max(280, content.implicitHeight + 48)
    minimumWidth: 360

    Material.theme: ThemeController.dark ? Material.Dark : Material.Light
    Material.primary: ThemeController.primary
    Material.accent: ThemeController.primary
    color: Material.backgroundColor

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        RowLayout {
            spacing: 10
            Icon {
                name: "error_outline"
                size: 28
                color: ThemeController.error
            }
            Label {
                objectName: "startupFailureTitle"
                Layout.fillWidth: true
                text: "Pennyloft 无法启动"
                font.pixelSize: 20
                font.weight: Font.Bold
            }
        }
        Label {
            objectName: "startupFailureReason"
            Layout.fillWidth: true
            text: window.reason
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.25
        }
        Label {
            objectName: "startupFailureAdvice"
            Layout.fillWidth: true
            text: "请按上面的说明处理后再启动 Pennyloft。你的数据在：\n" + window.dataFolder
                  + "\n需要帮助时，请附上这段文字。"
            wrapMode: Text.Wrap
            font.pixelSize: 13
            opacity: 0.7
        }
        Item { Layout.fillHeight: true }
        PrimaryButton {
            objectName: "startupFailureClose"
            Layout.fillWidth: true
            text: "关闭"
            onClicked: Qt.quit()
        }
    }
}
