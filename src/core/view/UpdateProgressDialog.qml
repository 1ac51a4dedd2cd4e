import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The download of an update: a bar and the share received ("42.5%"). Modal and not
// dismissible; the update closes it.
Dialog {
    id: dialog
    objectName: "updateProgressDialog"

    required property QuickUpdatePresenter presenter
    property real fraction: 0
    property string progressText: "0.0%"

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(parent ? parent.width - 48 : 360, 400)
    modal: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 16
        color: dialog.Material.dialogColor
    }

    title: "正在下载更新..."
    padding: 24

    header: Label {
        padding: 24
        bottomPadding: 0
        text: dialog.title
        font.pixelSize: 19
        font.weight: Font.Bold
    }

    contentItem: ColumnLayout {
        spacing: 12
        ProgressBar {
            objectName: "updateProgressBar"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: dialog.fraction
        }
        Label {
            objectName: "updateProgressText"
            Layout.alignment: Qt.AlignHCenter
            text: dialog.progressText
            font.pixelSize: 15
        }
    }
}
