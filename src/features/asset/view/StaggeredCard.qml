import QtQuick
import Qt5Compat.GraphicalEffects

// A tappable card on a diagonal gradient (top left to bottom right) that fades in while sliding
// in from the right, 50 ms after the card before it.
Item {
    id: card

    property int position: 0
    property color startColor
    property color endColor
    property real radius: 20
    default property alias content: body.data

    signal clicked()

    opacity: 0
    transform: Translate { id: slide; x: 40 }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: card.radius
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: card.startColor }
            GradientStop { position: 1; color: card.endColor }
        }
    }
    Item {
        id: body
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }

    SequentialAnimation {
        running: true
        PauseAnimation { duration: Math.max(0, card.position) * 50 }
        ParallelAnimation {
            NumberAnimation { target: card; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: slide; property: "x"; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
    }
}
