import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft
import Pennyloft.AiAnalysis

// The report card: a hint before the first report, the progress while the service writes, and
// then the report (or the failure) as selectable, scrolling plain text.
Rectangle {
    id: card

    required property AiAnalysisPageState pageState
    readonly property int shown: pageState.card

    radius: 16
    color: ThemeController.card
    border.width: 1
    border.color: ThemeController.box

    Label {
        objectName: "reportHint"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: card.shown === AiAnalysisPageState.Hint
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.4
        text: "点击上方按钮生成报告。\n如果未配置 API，请先点击右上角设置。"
        color: ThemeController.secondaryText
        font.pixelSize: 15
    }

    Column {
        anchors.centerIn: parent
        visible: card.shown === AiAnalysisPageState.InProgress
        spacing: 16
        BusyIndicator {
            objectName: "reportProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "AI 正在深度分析你的财务数据..."
            font.pixelSize: 15
            opacity: 0.8
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 4
        visible: card.shown === AiAnalysisPageState.Report || card.shown === AiAnalysisPageState.Failed
        contentWidth: width
        contentHeight: reportText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        TextEdit {
            id: reportText
            objectName: "reportText"
            width: scroller.width
            padding: 16
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: card.shown === AiAnalysisPageState.Failed ? card.pageState.failureText : card.pageState.reportText
            color: card.shown === AiAnalysisPageState.Failed ? ThemeController.error : card.Material.foreground
            selectionColor: Qt.alpha(ThemeController.primary, 0.35)
            selectedTextColor: color
            font.pixelSize: 15
        }
    }
}
