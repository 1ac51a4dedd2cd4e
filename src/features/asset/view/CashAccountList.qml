pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Asset

// The cash tab: one card per account on a diagonal gradient of the account's colour.
Item {
    id: list

    required property AccountListPageState pageState

    signal opened(int row)

    implicitHeight: pageState.accountsView === ContentView.Content ? cards.implicitHeight : 200

    BusyIndicator {
        anchors.centerIn: parent
        visible: list.pageState.accountsView === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "accountsError"
        anchors.centerIn: parent
        width: parent.width
        visible: list.pageState.accountsView === ContentView.Error
        text: list.pageState.accountsErrorText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "accountsEmpty"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        visible: list.pageState.accountsView === ContentView.Empty
        text: "暂无现金账户"
        color: ThemeController.secondaryText
        font.pixelSize: 15
    }

    // As many columns as the screen has room for cards side by side.
    Grid {
        id: cards
        width: parent.width
        columns: ContentLayout.columns(width)
        spacing: 12
        visible: list.pageState.accountsView === ContentView.Content

        Repeater {
            model: list.pageState.accounts
            delegate: StaggeredCard {
                id: card
                required property int index
                required property string name
                required property string accountType
                required property string balanceText
                required property color cardColor

                objectName: "accountCard_" + name
                position: index
                width: (cards.width - cards.spacing * (cards.columns - 1)) / cards.columns
                implicitHeight: 124
                // From 70 % of the account colour at the top left to full colour at the bottom right.
                startColor: Qt.rgba(cardColor.r, cardColor.g, cardColor.b, 0.7)
                endColor: cardColor
                onClicked: list.opened(index)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: card.name
                            color: ThemeController.onFilled
                            font.pixelSize: 18
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            implicitWidth: typeLabel.implicitWidth + 16
                            implicitHeight: typeLabel.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.2)
                            Label {
                                id: typeLabel
                                anchors.centerIn: parent
                                text: card.accountType
                                color: ThemeController.onFilled
                                font.pixelSize: 11
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                    Label { text: "账户余额"; color: ThemeController.onFilledCaption; font.pixelSize: 12 }
                    Label {
                        objectName: "balanceText"
                        text: card.balanceText
                        color: ThemeController.onFilled
                        font.pixelSize: 24
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
}
