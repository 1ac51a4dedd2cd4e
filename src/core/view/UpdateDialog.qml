import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The offer of a newer build. Modal; only its two buttons close it.
Dialog {
    id: dialog
    objectName: "updateDialog"

    required property QuickUpdatePresenter presenter
    property string message

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(parent ? parent.width - 48 : 360, 400)
    modal: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 16
        color: dialog.Material.dialogColor
    }

    padding: 24

    header: Label {
        objectName: "updateDialogTitle"
        padding: 24
        bottomPadding: 0
        text: dialog.title
        wrapMode: Text.Wrap
        font.pixelSize: 19
        font.weight: Font.Bold
    }

    Flickable {
        anchors.fill: parent
        implicitHeight: Math.min(body.implicitHeight, 320)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Label {
            id: body
            objectName: "updateDialogMessage"
            width: parent.width
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.25
            opacity: 0.87
        }
    }

    footer: DialogFooter {
        CompactButton {
            objectName: "updateLaterButton"
            text: "稍后提示"
            textColor: ThemeController.secondaryText
            onClicked: {
                dialog.close();
                dialog.presenter.answer(false);
            }
        }
        CompactButton {
            objectName: "updateNowButton"
            text: "立即升级"
            filled: true
            font.weight: Font.Bold
            onClicked: {
                dialog.close();
                dialog.presenter.answer(true);
            }
        }
    }
}
