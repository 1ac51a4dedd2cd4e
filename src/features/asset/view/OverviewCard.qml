import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Asset

// The net-worth card: a spinner while loading, the error, or the totals, which fade in while
// sliding down from a tenth of the card's height above.
Item {
    id: card

    required property AccountListPageState pageState

    implicitHeight: pageState.overviewView === ContentView.Content ? totals.implicitHeight : 200

    BusyIndicator {
        objectName: "overviewLoading"
        anchors.centerIn: parent
        visible: card.pageState.overviewView === ContentView.Loading
        running: visible
    }

    Label {
        objectName: "overviewError"
        anchors.fill: parent
        visible: card.pageState.overviewView === ContentView.Error
        text: card.pageState.overviewErrorText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: ThemeController.error
    }

    Rectangle {
        id: totals
        objectName: "overviewCard"
        width: parent.width
        implicitHeight: column.implicitHeight + 48
        visible: card.pageState.overviewView === ContentView.Content
        radius: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: ThemeController.heroStart }
            GradientStop { position: 1; color: ThemeController.heroEnd }
        }

        opacity: 0
        transform: Translate { id: slide; y: -totals.height / 10 }
        onVisibleChanged: if (visible) fadeIn.restart()
        Component.onCompleted: if (visible) fadeIn.restart()
        ParallelAnimation {
            id: fadeIn
            NumberAnimation { target: totals; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
            NumberAnimation { target: slide; property: "y"; from: -totals.height / 10; to: 0; duration: 500; easing.type: Easing.OutCubic }
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 6

            Label {
                text: "净资产总计"
                color: ThemeController.onFilledCaption
                font.pixelSize: 14
            }
            Label {
                objectName: "netWorthText"
                Layout.fillWidth: true
                text: card.pageState.netWorthText
                color: ThemeController.onFilled
                font.pixelSize: 36
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 20
            }
            Item { implicitHeight: 10 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Label { text: "现金账户"; color: ThemeController.onFilledCaption; font.pixelSize: 13 }
                    Label {
                        objectName: "cashTotalText"
                        Layout.fillWidth: true
                        text: card.pageState.cashTotalText
                        color: ThemeController.onFilled
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                    }
                }
                Rectangle {
                    implicitWidth: 1
                    Layout.fillHeight: true
                    color: Qt.rgba(1, 1, 1, 0.3)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Label { text: "理财投资"; color: ThemeController.onFilledCaption; font.pixelSize: 13 }
                    Label {
                        objectName: "investmentTotalText"
                        Layout.fillWidth: true
                        text: card.pageState.investmentTotalText
                        color: ThemeController.onFilled
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                    }
                }
            }
        }
    }
}
