import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Pennyloft
import Pennyloft.Cashback

// The cashback tab's banner: this month's and the running total on an orange gradient, split
// by a thin white line.
Item {
    id: banner

    property string monthTotal
    property string runningTotal

    implicitHeight: 120

    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 6
        glowRadius: 14
        spread: 0.1
        cornerRadius: 16 + glowRadius
        color: Qt.rgba(1, 0.6, 0.2, 0.3)
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: ThemeController.warmStart }
            GradientStop { position: 1; color: ThemeController.warmEnd }
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 0
        CashbackTotal { label: "本月薅到 (元)"; amount: banner.monthTotal; amountName: "monthTotal" }
        Rectangle {
            Layout.fillHeight: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            implicitWidth: 1
            color: ThemeController.onFilledCaption
        }
        CashbackTotal { label: "累计节省 (元)"; amount: banner.runningTotal; amountName: "runningTotal" }
    }
}
