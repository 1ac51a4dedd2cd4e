import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One transaction in the list: its icon in a tinted disc, title and cashback badge, time and
// account badge, and the amount at the right edge, all in its type's colour.
Rectangle {
    id: card
    // Made by the list's Loader delegate, which holds the row's roles (index, title, time,
    // accountText, amountText, type, icon, cashbackText).
    readonly property var row: parent
    // The title with a search's words marked (TransactionListPageState.markedTitle), or empty.
    property string markedTitle: ""
    signal tapped()

    // A list wider than a phone's shows each card on one line.
    readonly property bool wide: width >= ContentLayout.twoColumnsFrom
    readonly property color tone: ThemeController.typeColor(row.type)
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
            color: ThemeController.tint(card.tone)
            Icon { anchors.centerIn: parent; name: card.row.icon; size: 20; color: card.tone }
        }
        // Title and badge above time and account; in a wide list all on one line, the time and
        // account in columns of their own.
        GridLayout {
            Layout.fillWidth: true
            columns: card.wide ? 3 : 2
            rowSpacing: 3
            columnSpacing: card.wide ? 16 : 6
            RowLayout {
                Layout.fillWidth: true
                Layout.columnSpan: card.wide ? 1 : 2
                spacing: 6
                Label { objectName: "cardTitle"; text: card.markedTitle !== "" ? card.markedTitle : card.row.title; textFormat: card.markedTitle !== "" ? Text.StyledText : Text.PlainText; font.weight: Font.Bold; font.pixelSize: 15; elide: Text.ElideRight; Layout.maximumWidth: card.width * 0.45 }
                Rectangle {
                    visible: card.row.cashbackText !== ""
                    implicitWidth: badge.implicitWidth + 10
                    implicitHeight: badge.implicitHeight + 4
                    radius: 4
                    color: ThemeController.tint(ThemeController.cashback)
                    Label { id: badge; anchors.centerIn: parent; text: card.row.cashbackText; font.pixelSize: 10; color: ThemeController.cashback }
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                Layout.preferredWidth: card.wide ? 120 : -1
                text: card.row.time
                font.pixelSize: card.wide ? 13 : 12
                color: ThemeController.secondaryText
            }
            RowLayout {
                Layout.fillWidth: !card.wide
                Layout.preferredWidth: card.wide ? 200 : -1
                Rectangle {
                    visible: card.row.accountText !== ""
                    implicitWidth: account.implicitWidth + 10
                    implicitHeight: account.implicitHeight + 4
                    Layout.maximumWidth: card.wide ? 200 : card.width * 0.5
                    radius: 4
                    color: ThemeController.accentTint
                    clip: true
                    Label { id: account; anchors.centerIn: parent; text: card.row.accountText; font.pixelSize: 11; color: ThemeController.primary }
                }
                Item { Layout.fillWidth: true }
            }
        }
        Label { objectName: "cardAmount"; text: card.row.amountText; font.weight: Font.Bold; font.pixelSize: 16; color: card.tone; Layout.minimumWidth: card.wide ? 120 : 0; horizontalAlignment: Text.AlignRight }
    }
    Rectangle { anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.leftMargin: 66; anchors.right: parent.right; height: 1; color: ThemeController.secondaryText; opacity: 0.12 }
    HoverHandler { id: cardHover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }
}
