import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The root window: title, the two themes and whatever page the navigation shows.
ApplicationWindow {
    id: root

    title: "Pennyloft"
    visible: true
    minimumWidth: 360
    minimumHeight: 640

    Material.theme: ThemeController.dark ? Material.Dark : Material.Light
    Material.primary: ThemeController.primary
    Material.accent: ThemeController.primary

    color: Material.backgroundColor
    Behavior on color { ColorAnimation { duration: ThemeController.transitionMs } }

    PlaceholderPage {
        anchors.fill: parent
    }
}
