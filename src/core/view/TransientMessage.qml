import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The transient message at the bottom of the window. A new message replaces the one shown.
Item {
    id: message

    property int bottomOffset: 24

    function show(text, tone, durationMs) {
        label.text = text;
        box.color = tone === AppContext.Success ? ThemeController.successFill
                  : tone === AppContext.Warning ? ThemeController.warningFill
                  : tone === AppContext.Error ? ThemeController.errorFill
                  : ThemeController.messageFill;
        hideTimer.interval = durationMs;
        hideTimer.restart();
        box.shown = true;
    }

    anchors.fill: parent
    z: 1000

    Rectangle {
        id: box

        property bool shown: false

        objectName: "transientMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: message.bottomOffset
        width: Math.min(parent.width - 32, Math.max(label.implicitWidth + 32, 240))
        height: label.implicitHeight + 28
        radius: 8
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Label {
            id: label
            objectName: "transientMessageText"
            anchors.fill: parent
            anchors.margins: 14
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            color: ThemeController.onFilled
            font.pixelSize: 14
        }
    }

    Timer {
        id: hideTimer
        onTriggered: box.shown = false
    }

    Connections {
        target: AppContext
        function onMessageRequested(text, tone, durationMs) {
            message.show(text, tone, durationMs);
        }
    }
}
