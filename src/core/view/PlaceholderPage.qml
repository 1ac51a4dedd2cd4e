import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// Stands in for a screen that is still to come, under that screen's title; stacked above
// another screen, it offers the way back.
AppPage {
    id: page

    title: routeEntry.title || "Pennyloft"

    header: PageHeader {
        title: page.title
        showBack: page.StackView.index > 0
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 56
            color: ThemeController.secondaryText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.title
            font.pixelSize: 18
            color: ThemeController.secondaryText
        }
    }
}
