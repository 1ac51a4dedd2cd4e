pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Asset

// The investment tab: one card per holding on a dark grey gradient, with its code chip and the
// profit chip (red for a gain or no change, green for a loss).
Item {
    id: list

    required property AccountListPageState pageState

    signal opened(int row)

    implicitHeight: pageState.investmentsView === ContentView.Content ? cards.implicitHeight : 200

    BusyIndicator {
        anchors.centerIn: parent
        visible: list.pageState.investmentsView === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "investmentsError"
        anchors.centerIn: parent
        width: parent.width
        visible: list.pageState.investmentsView === ContentView.Error
        text: list.pageState.investmentsErrorText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "investmentsEmpty"
        anchors.centerIn: parent
        visible: list.pageState.investmentsView === ContentView.Empty
        text: "暂无理财"
        color: ThemeController.secondaryText
        font.pixelSize: 15
    }

    // As many columns as the screen has room for cards side by side.
    Grid {
        id: cards
        width: parent.width
        columns: ContentLayout.columns(width)
        spacing: 12
        visible: list.pageState.investmentsView === ContentView.Content

        Repeater {
            model: list.pageState.investments
            delegate: StaggeredCard {
                id: card
                required property int index
                required property string name
                required property string code
                required property string valueText
                required property string profitText
                required property color profitColor

                objectName: "investmentCard_" + name
                position: index
                width: (cards.width - cards.spacing * (cards.columns - 1)) / cards.columns
                implicitHeight: 118
                startColor: ThemeController.slateStart
                endColor: ThemeController.slateEnd
                onClicked: list.opened(index)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: card.name
                            color: ThemeController.onFilled
                            font.pixelSize: 17
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            visible: card.code !== ""
                            implicitWidth: codeLabel.implicitWidth + 16
                            implicitHeight: codeLabel.implicitHeight + 6
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.15)
                            Label {
                                id: codeLabel
                                anchors.centerIn: parent
                                text: card.code
                                color: ThemeController.onFilled
                                font.pixelSize: 11
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: "当前估值"; color: ThemeController.onFilledCaption; font.pixelSize: 12 }
                            Label {
                                text: card.valueText
                                color: ThemeController.onFilled
                                font.pixelSize: 20
                                font.weight: Font.Bold
                            }
                        }
                        Item { Layout.fillWidth: true }
                        ColumnLayout {
                            spacing: 4
                            Label {
                                Layout.alignment: Qt.AlignRight
                                text: "浮动盈亏"
                                color: ThemeController.onFilledCaption
                                font.pixelSize: 12
                            }
                            Rectangle {
                                Layout.alignment: Qt.AlignRight
                                implicitWidth: profitLabel.implicitWidth + 16
                                implicitHeight: profitLabel.implicitHeight + 6
                                radius: 8
                                color: Qt.rgba(1, 1, 1, 0.92)
                                Label {
                                    id: profitLabel
                                    objectName: "profitText"
                                    anchors.centerIn: parent
                                    text: card.profitText
                                    color: card.profitColor
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
