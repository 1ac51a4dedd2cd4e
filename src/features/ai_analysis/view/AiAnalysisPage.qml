import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.AiAnalysis

// The AI check-up: a report on this month's finances from the AI service the user set up,
// the export of the ledger as CSV, and the service's settings.
AppPage {
    id: page
    objectName: "aiAnalysisPage"
    // Ctrl+E here runs the page's own export, so its button shows that one is running.
    shortcutActions: ({ export: () => exportAction.trigger() })

    AiAnalysisPageState {
        id: pageState
        onSettingsDialogRequested: (baseUrl, apiKey, modelName) => configDialog.openWith(baseUrl, apiKey, modelName)
    }

    LedgerExportAction {
        id: exportAction
        objectName: "exportAction"
        screen: page
        onMessage: (text, tone, ms) => AppContext.showMessage(text, tone, ms)
    }

    // A location such as "/ai?generate=1" or "/ai?dialog=settings" starts a report or opens the
    // settings straight away, so that every state of the screen can be reached by its address.
    Component.onCompleted: {
        const query = page.routeEntry.query || {};
        if (query.generate === "1")
            pageState.generate();
        if (query.dialog === "settings")
            pageState.openSettingsOnceLoaded();
    }

    header: PageHeader {
        title: "AI 财务分析"
        showBack: AppContext.router.canPop
        trailing: RowLayout {
            spacing: 0
            ToolButton {
                objectName: "exportButton"
                enabled: !exportAction.running
                contentItem: Icon { name: "download"; size: 24; color: page.Material.foreground; opacity: parent.enabled ? 1 : 0.4 }
                ToolTip.visible: hovered
                ToolTip.text: AppShortcuts.tooltip("导出CSV数据", "export")
                onClicked: exportAction.trigger()
            }
            ToolButton {
                objectName: "settingsButton"
                contentItem: Icon { name: "settings"; size: 24; color: page.Material.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "AI 大模型配置"
                onClicked: pageState.openSettings()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        // Above the floating tab bar.
        anchors.bottomMargin: ContentLayout.tabBarClearance
        spacing: 16

        PrimaryButton {
            objectName: "generateButton"
            Layout.fillWidth: true
            iconName: "auto_awesome"
            text: "一键生成本月财务体检报告"
            enabled: !pageState.generating
            onClicked: pageState.generate()
        }

        AiReportCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            pageState: pageState
        }
    }

    AiConfigDialog {
        id: configDialog
        objectName: "aiConfigDialog"
        onSaved: (baseUrl, apiKey, modelName) => pageState.saveSettings(baseUrl, apiKey, modelName)
    }
}
