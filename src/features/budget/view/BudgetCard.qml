import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Pennyloft
import Pennyloft.Budget

// One budget of the month: the account, a warning while it runs low or is exceeded, the bar of
// its used share and its amounts. The values come from the dashboard's card model.
Item {
    id: card

    required property string accountName
    required property string month
    required property string statusText
    required property string statusIcon
    required property string stateTone
    required property real barFill
    required property string limitText
    required property string usedText
    required property string remainingText
    required property string remainingTone
    required property string dailySuggestionText

    readonly property color greyText: ThemeController.secondaryText
    readonly property color stateColor: ThemeController.tone(stateTone)
    readonly property color remainingColor: ThemeController.tone(remainingTone)

    implicitHeight: column.implicitHeight + 40

    // Raised a little above the page.
    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 2
        glowRadius: 6
        spread: 0.05
        cornerRadius: 12 + glowRadius
        color: ThemeController.shadow
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ThemeController.surface
    }

    // At the top of a card made taller by the card beside it.
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "budgetAccountName"
                Layout.fillWidth: true
                text: card.accountName
                font.pixelSize: 20
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Label { text: card.month; color: card.greyText }
        }

        RowLayout {
            objectName: "budgetStatus"
            visible: card.statusText !== ""
            spacing: 6
            Icon { name: card.statusIcon; size: 18; color: card.stateColor }
            Label {
                objectName: "budgetStatusText"
                text: card.statusText
                font.pixelSize: 13
                font.weight: Font.Bold
                color: card.stateColor
            }
            SequentialAnimation on opacity {
                running: card.statusText !== ""
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1000 }
                NumberAnimation { from: 1; to: 0; duration: 1000 }
            }
        }

        Rectangle {
            objectName: "budgetBar"
            Layout.fillWidth: true
            implicitHeight: 12
            radius: 6
            color: Qt.alpha(card.stateColor, 0.2)
            Rectangle {
                objectName: "budgetBarFill"
                width: parent.width * card.barFill
                height: parent.height
                radius: 6
                color: card.stateColor
                visible: width > 0
            }
        }

        RowLayout {
            Layout.fillWidth: true
            BudgetAmount { label: "预算总额"; amount: card.limitText; amountName: "budgetLimit" }
            Item { Layout.fillWidth: true }
            BudgetAmount { label: "已用"; amount: card.usedText; amountName: "budgetUsed"; alignRight: true }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: card.greyText
            opacity: 0.25
        }

        RowLayout {
            Layout.fillWidth: true
            BudgetAmount {
                label: "剩余可用"; amount: card.remainingText; amountName: "budgetRemaining"
                size: 18; bold: true; amountColor: card.remainingColor
            }
            Item { Layout.fillWidth: true }
            BudgetAmount {
                label: "日均建议"; amount: card.dailySuggestionText; amountName: "budgetDaily"
                size: 18; bold: true; alignRight: true
            }
        }
    }
}
