import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A yes-or-no question in a centred dialog. "confirmed" is the yes; the cancel button, Escape,
// Alt+Left and a tap beside the dialog (unless dismissible is false) are the no.
// Controls get objectNames from the dialog's: <name>Message, <name>Cancel and <name>Confirm.
Dialog {
    id: dialog

    property string message
    property string iconName
    property color iconColor: ThemeController.primary
    property color titleColor: dialog.Material.foreground
    property string cancelText: "取消"
    // False for a notice that has only the one button.
    property bool cancelVisible: true
    property string confirmText: "确认"
    property color confirmColor: ThemeController.error
    // The fill behind the confirm button's white text when filledConfirm is set.
    property color confirmFill: ThemeController.errorFill
    // A filled confirm button instead of coloured text.
    property bool filledConfirm: false
    property bool dismissible: true
    property bool buttonsEnabled: true
    property bool confirmEnabled: true
    // False for a dialog that stays open while the confirmed action runs.
    property bool closeOnConfirm: true
    // Shown between the message and the buttons.
    default property alias extraContent: extra.data

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 400)
    modal: true
    focus: true
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    padding: 24
    topPadding: 20

    background: Rectangle {
        radius: 20
        color: dialog.Material.dialogColor
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    // Alt+Left is a no, like Escape; Qt keeps the window's own shortcuts away while it is open.
    Shortcut {
        sequence: "Alt+Left"
        enabled: dialog.visible && dialog.dismissible
        onActivated: dialog.close()
    }

    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 14 }
        Icon {
            visible: dialog.iconName !== ""
            Layout.topMargin: 24
            name: dialog.iconName
            size: 24
            color: dialog.iconColor
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: dialog.title
            color: dialog.titleColor
            font.pixelSize: 19
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
    }

    // The dialog's one content item, so that the dialog takes its implicit size. Given as
    // contentData: the dialog's own children go to extraContent.
    contentData: ColumnLayout {
        anchors.fill: parent
        spacing: 16
        Label {
            objectName: dialog.objectName + "Message"
            Layout.fillWidth: true
            visible: dialog.message !== ""
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.25
            opacity: 0.87
        }
        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            visible: children.length > 0
            spacing: 10
        }
    }

    footer: DialogFooter {
        CompactButton {
            objectName: dialog.objectName + "Cancel"
            visible: dialog.cancelVisible
            text: dialog.cancelText
            textColor: ThemeController.secondaryText
            enabled: dialog.buttonsEnabled
            onClicked: dialog.reject()
        }
        CompactButton {
            objectName: dialog.objectName + "Confirm"
            text: dialog.confirmText
            filled: dialog.filledConfirm
            fillColor: dialog.confirmFill
            textColor: dialog.confirmColor
            enabled: dialog.buttonsEnabled && dialog.confirmEnabled
            font.weight: Font.Bold
            onClicked: {
                if (dialog.closeOnConfirm)
                    dialog.accept();
                dialog.confirmed();
            }
        }
    }
}
