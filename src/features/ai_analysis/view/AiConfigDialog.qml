import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The AI service's settings: base address, key (hidden) and model. "保存" hands the texts
// over and closes at once; "取消", Escape and a tap beside the dialog save nothing.
// Fields and buttons get objectNames from the dialog's: <name>BaseUrl, <name>ApiKey,
// <name>Model (each with "Input" for its text box), <name>Cancel and <name>Save.
Dialog {
    id: dialog

    signal saved(string baseUrl, string apiKey, string modelName)

    function openWith(baseUrl, apiKey, modelName) {
        baseUrlField.text = baseUrl;
        apiKeyField.text = apiKey;
        modelField.text = modelName;
        open();
    }

    title: "AI 大模型配置"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 440)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12

    background: Rectangle {
        radius: 20
        color: dialog.Material.dialogColor
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    header: Label {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        text: dialog.title
        font.pixelSize: 19
        font.weight: Font.Bold
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        FormTextField {
            id: baseUrlField
            objectName: dialog.objectName + "BaseUrl"
            Layout.fillWidth: true
            label: "API Base URL (需包含 /v1)"
            iconName: "link"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        }
        FormTextField {
            id: apiKeyField
            objectName: dialog.objectName + "ApiKey"
            Layout.fillWidth: true
            label: "API Key"
            iconName: "key"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
            Component.onCompleted: input.passwordCharacter = "\u2022"
        }
        FormTextField {
            id: modelField
            objectName: dialog.objectName + "Model"
            Layout.fillWidth: true
            label: "Model Name (如 deepseek-chat)"
            iconName: "smart_toy"
            inputMethodHints: Qt.ImhNoAutoUppercase
            onAccepted: saveButton.clicked()
        }
    }

    footer: DialogFooter {
        CompactButton {
            objectName: dialog.objectName + "Cancel"
            text: "取消"
            textColor: ThemeController.secondaryText
            onClicked: dialog.reject()
        }
        CompactButton {
            id: saveButton
            objectName: dialog.objectName + "Save"
            text: "保存"
            filled: true
            font.weight: Font.Bold
            onClicked: {
                dialog.saved(baseUrlField.text, apiKeyField.text, modelField.text);
                dialog.accept();
            }
        }
    }
}
