import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The root window: title, the two themes, the root navigator and the transient messages.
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

    StackNavigator {
        id: rootNavigator
        objectName: "rootNavigator"
        anchors.fill: parent
        entries: AppContext.router.rootEntries
    }

    TransientMessage {
        // Above the floating tab bar while the main layout is on top.
        bottomOffset: AppContext.router.rootEntries.length === 1 && AppContext.router.shellPath !== "" ? 100 : 24
    }
}
