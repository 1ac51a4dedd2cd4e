import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Shown for a location that is not in the route table.
AppPage {
    id: page

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "explore_off"
            size: 64
            color: ThemeController.secondaryText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "页面不存在"
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Label {
            objectName: "routeErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.routeEntry.error || ""
            color: ThemeController.secondaryText
        }
        CompactButton {
            objectName: "routeErrorHomeButton"
            Layout.alignment: Qt.AlignHCenter
            text: "返回首页"
            filled: true
            onClicked: AppContext.router.go("/")
        }
    }
}
