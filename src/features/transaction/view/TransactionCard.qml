import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One transaction in the list: its icon in a tinted disc, title and cashback badge, time and
// account badge, and the amount at the right edge, red for money going out.
Rectangle {
    id: card
    // Made by the list's Loader delegate, which holds the row's roles (index, title, time,
    // accountText, amountText, outgoing, icon, cashbackText).
    readonly property var row: parent
    signal tapped()

    readonly property color tone: row.outgoing ? "#E53935" : "#2E7D32"
    objectName: "card_" + row.index
    width: parent ? parent.width : 0
    height: 68
    color: cardHover.hovered ? ThemeController.cardHover : ThemeController.card
    Behavior on color { ColorAnimation { duration: 100 } }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Rectangle {
            width: 38; height: 38; radius: 19
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.12)
            Icon { anchors.centerIn: parent; name: card.row.icon; size: 20; color: card.tone }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label { text: card.row.title; font.weight: Font.Bold; font.pixelSize: 15; elide: Text.ElideRight; Layout.maximumWidth: card.width * 0.45 }
                Rectangle {
                    visible: card.row.cashbackText !== ""
                    implicitWidth: badge.implicitWidth + 10
                    implicitHeight: badge.implicitHeight + 4
                    radius: 4
                    color: Qt.rgba(1, 0.6, 0, 0.15)
                    Label { id: badge; anchors.centerIn: parent; text: card.row.cashbackText; font.pixelSize: 10; color: "#EF6C00" }
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label { text: card.row.time; font.pixelSize: 12; color: card.Material.hintTextColor }
                Rectangle {
                    visible: card.row.accountText !== ""
                    implicitWidth: account.implicitWidth + 10
                    implicitHeight: account.implicitHeight + 4
                    radius: 4
                    color: ThemeController.accentTint
                    Label { id: account; anchors.centerIn: parent; text: card.row.accountText; font.pixelSize: 11; color: "#1E88E5" }
                }
                Item { Layout.fillWidth: true }
            }
        }
        Label { text: card.row.amountText; font.weight: Font.Bold; font.pixelSize: 16; color: card.tone }
    }
    Rectangle { anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.leftMargin: 66; anchors.right: parent.right; height: 1; color: card.Material.hintTextColor; opacity: 0.12 }
    HoverHandler { id: cardHover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }
}
