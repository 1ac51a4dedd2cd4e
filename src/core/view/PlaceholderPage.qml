import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Stands in for a screen that is still to come, under that screen's title.
AppPage {
    id: page

    title: routeEntry.title || "Pennyloft"

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Label {
            anchors.centerIn: parent
            text: page.title
            font.pixelSize: 20
            font.weight: Font.Medium
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 56
            color: page.Material.hintTextColor
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.title
            font.pixelSize: 18
            color: page.Material.hintTextColor
        }
    }
}
