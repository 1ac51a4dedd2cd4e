import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Auth

// Sign-in and sign-up on one screen; the mode link switches between them and keeps the fields.
AppPage {
    id: page

    LoginPageState {
        id: state
        onMessage: text => AppContext.showMessage(text)
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Label {
            objectName: "loginTitle"
            anchors.centerIn: parent
            text: state.title
            font.pixelSize: 20
            font.weight: Font.Medium
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(form.implicitHeight + 48, height)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (parent.height - implicitHeight) / 2 - 40)
            width: Math.min(page.width - 48, 400)
            spacing: 16

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "account_balance_wallet"
                size: 80
                color: ThemeController.primary
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16
                spacing: 2
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Pennyloft"
                    font.pixelSize: 30
                    font.weight: Font.Bold
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Quillmoor"
                    font.pixelSize: 15
                    color: ThemeController.secondaryText
                }
            }

            FormTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                label: "邮箱地址"
                placeholder: "请输入注册邮箱"
                iconName: "mail_outline"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onTextChanged: state.email = text
                onAccepted: passwordField.input.forceActiveFocus()
            }
            FormTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                label: "密码"
                placeholder: "请输入密码"
                iconName: "lock_outline"
                echoMode: TextInput.Password
                onTextChanged: state.password = text
                onAccepted: state.submit()
                Component.onCompleted: input.passwordCharacter = "•"
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 52

                PrimaryButton {
                    objectName: "submitButton"
                    anchors.fill: parent
                    visible: !state.busy
                    text: state.submitText
                    onClicked: state.submit()
                }
                BusyIndicator {
                    objectName: "submitProgress"
                    anchors.centerIn: parent
                    visible: state.busy
                    running: state.busy
                }
            }

            CompactButton {
                objectName: "switchModeButton"
                Layout.alignment: Qt.AlignHCenter
                text: state.switchModeText
                font.pixelSize: 14
                onClicked: state.switchMode()
            }
        }
    }
}
