import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Shown where a screen is still to come.
Page {
    id: page

    property string heading: "Pennyloft"

    background: Rectangle {
        color: page.Material.backgroundColor
        Behavior on color { ColorAnimation { duration: ThemeController.transitionMs } }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "account_balance_wallet"
            size: 72
            color: page.Material.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.heading
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "记账 · 资产 · 预算 · 返现 · 统计"
            font.pixelSize: 16
            color: page.Material.hintTextColor
        }
    }
}
