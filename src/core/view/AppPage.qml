import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The base of every screen the router shows. It receives its route entry: the location, its
// query parameters and the record passed along with the navigation ("extra").
Page {
    id: page

    property var routeEntry: ({})

    background: Rectangle {
        color: page.Material.backgroundColor
    }
}
