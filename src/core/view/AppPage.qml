import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The base of every screen the router shows. It receives its route entry: the location, its
// query parameters and the record passed along with the navigation ("extra").
//
// In a wide window the screen's content and its title bar keep a readable width, centred,
// while the background fills the window. A screen that lays out two columns raises
// maxContentWidth to twoColumnWidth and asks ContentLayout.columns(width) how many it has room for.
Page {
    id: page

    property var routeEntry: ({})
    // The keyboard shortcuts this screen handles itself while it is on top, by action name
    // (AppShortcuts): e.g. ({ refresh: () => state.refresh() }).
    property var shortcutActions: ({})

    readonly property int readableWidth: ContentLayout.readableWidth
    readonly property int twoColumnWidth: ContentLayout.twoColumnWidth
    property int maxContentWidth: readableWidth
    readonly property real sideInset: Math.max(0, Math.floor((width - maxContentWidth) / 2))

    leftPadding: sideInset
    rightPadding: sideInset
    // Every screen's title bar is a ToolBar; its content lines up with the screen's.
    Binding {
        target: page.header
        when: page.header instanceof Control
        property: "leftPadding"
        value: page.sideInset
    }
    Binding {
        target: page.header
        when: page.header instanceof Control
        property: "rightPadding"
        value: page.sideInset
    }

    background: Rectangle {
        color: page.Material.backgroundColor
    }
}
