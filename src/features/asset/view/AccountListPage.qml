import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Asset

// The asset overview: net worth, the AI entry, and the cash and investment lists on two tabs.
// The whole page scrolls as one; pulling it down refreshes the list of the selected tab.
AppPage {
    id: page

    readonly property real pullThreshold: 72
    readonly property bool canPull: state.currentTab === 0
                                    ? (state.accountsView === ContentView.Content || state.accountsView === ContentView.Empty)
                                    : state.investmentsView === ContentView.Content
    readonly property bool refreshing: state.currentTab === 0 ? state.cashRefreshing : state.investmentsRefreshing

    // The account and investment cards lay out in as many columns as there is room for.
    maxContentWidth: ContentLayout.wideWidth
    // F5 refreshes the selected tab's list as pulling the page down does.
    shortcutActions: ({
        refresh: () => {
            if (page.canPull && !page.refreshing)
                page.refresh()
        }
    })

    AccountListPageState {
        id: state
    }
    DataResetState {
        id: resetState
        onMessage: (text, tone, ms) => AppContext.showMessage(text, tone, ms)
        onFallbackOffered: fallbackDialog.open()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Label {
            anchors.centerIn: parent
            text: "我的资产"
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        RowLayout {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            ToolButton {
                objectName: "aiButton"
                icon.source: ""
                contentItem: Icon { name: "auto_awesome"; size: 22; color: ThemeController.primary }
                ToolTip.visible: hovered
                ToolTip.text: "AI 财务体检 & 数据导出"
                onClicked: AppContext.router.push("/ai")
            }
            ToolButton {
                objectName: "moreButton"
                contentItem: Icon { name: "more_vert"; size: 22; color: page.Material.foreground }
                ToolTip.visible: hovered && !moreMenu.visible
                ToolTip.text: "更多操作"
                onClicked: moreMenu.open()

                Menu {
                    id: moreMenu
                    y: parent.height
                    x: parent.width - width
                    MenuItem {
                        objectName: "menuImport"
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: "upload_file"; size: 20; color: page.Material.foreground }
                            Label { text: "导入账单"; font.pixelSize: 15 }
                        }
                        onTriggered: AppContext.router.push("/import")
                    }
                    MenuItem {
                        objectName: "menuReset"
                        text: "清空所有财务数据"
                        icon.color: ThemeController.error
                        Material.foreground: ThemeController.error
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: "delete_forever"; size: 20; color: ThemeController.error }
                            Label { text: "清空所有财务数据"; color: ThemeController.error; font.pixelSize: 15 }
                        }
                        onTriggered: resetDialog.open()
                    }
                    MenuItem {
                        objectName: "menuLogout"
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: "logout"; size: 20; color: page.Material.foreground }
                            Label { text: "退出登录"; font.pixelSize: 15 }
                        }
                        onTriggered: logoutDialog.open()
                    }
                }
            }
        }
    }

    Flickable {
        id: flick
        objectName: "assetScroll"
        anchors.fill: parent
        contentHeight: content.implicitHeight + ContentLayout.floatingButtonClearance
        boundsBehavior: page.canPull ? Flickable.DragOverBounds : Flickable.StopAtBounds
        onDragEnded: {
            if (page.canPull && !page.refreshing && contentY < -page.pullThreshold)
                page.refresh();
        }

        // The pull indicator above the content.
        Item {
            width: flick.width
            height: 48
            y: page.refreshing ? 0 : Math.min(0, -flick.contentY - 48)
            visible: page.refreshing || flick.contentY < 0
            BusyIndicator {
                objectName: "pullIndicator"
                anchors.centerIn: parent
                running: page.refreshing
                visible: page.refreshing
                implicitWidth: 32
                implicitHeight: 32
            }
            Icon {
                anchors.centerIn: parent
                visible: !page.refreshing
                name: "arrow_downward"
                size: 24
                rotation: flick.contentY < -page.pullThreshold ? 180 : 0
                color: ThemeController.primary
                Behavior on rotation { NumberAnimation { duration: 150 } }
            }
        }

        ColumnLayout {
            id: content
            x: 16
            y: page.refreshing ? 48 : 0
            width: flick.width - 32
            spacing: 16
            Behavior on y { NumberAnimation { duration: 200 } }

            OverviewCard {
                Layout.fillWidth: true
                pageState: state
            }

            // The entry to the AI check-up.
            Rectangle {
                objectName: "aiCard"
                Layout.fillWidth: true
                implicitHeight: 76
                radius: 16
                color: ThemeController.surface
                border.width: 1
                border.color: Qt.rgba(ThemeController.primary.r, ThemeController.primary.g, ThemeController.primary.b, 0.25)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 14
                    Rectangle {
                        implicitWidth: 44
                        implicitHeight: 44
                        radius: 12
                        color: ThemeController.tint(ThemeController.primary)
                        Icon { anchors.centerIn: parent; name: "auto_awesome"; size: 24; color: ThemeController.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: "AI 财务体检报告 & 账单导出"
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "一键诊断本月财务健康度，支持导出 CSV"
                            font.pixelSize: 13
                            opacity: 0.65
                            elide: Text.ElideRight
                        }
                    }
                    Icon { name: "chevron_right"; size: 24; color: ThemeController.secondaryText }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: AppContext.router.push("/ai")
                }
            }

            TabBar {
                id: tabs
                Layout.fillWidth: true
                currentIndex: state.currentTab
                onCurrentIndexChanged: state.currentTab = currentIndex
                Connections {
                    target: state
                    function onCurrentTabChanged() { tabs.currentIndex = state.currentTab; }
                }
                Material.background: "transparent"
                TabButton { objectName: "cashTab"; text: "现金账户"; font.pixelSize: 15 }
                TabButton { objectName: "investmentTab"; text: "理财账户"; font.pixelSize: 15 }
            }

            CashAccountList {
                Layout.fillWidth: true
                visible: state.currentTab === 0
                pageState: state
                onOpened: row => AppContext.router.push("/add_account", state.accountAt(row))
            }
            InvestmentList {
                Layout.fillWidth: true
                visible: state.currentTab === 1
                pageState: state
                onOpened: row => AppContext.router.push("/add_investment", state.investmentAt(row))
            }
        }
    }

    FloatingActionButton {
        objectName: "addButton"
        iconName: "add"
        // The tab is read at the moment of the tap.
        onClicked: AppContext.router.push(state.addPath)
    }

    function refresh() {
        if (state.currentTab === 0)
            state.refreshCash();
        else
            state.refreshInvestments();
    }

    // A location such as "/?tab=1&dialog=reset" opens a tab or a dialog straight away, so that
    // every state of the screen can be reached by its address.
    Component.onCompleted: {
        const query = page.routeEntry.query || {};
        if (query.tab === "1")
            state.currentTab = 1;
        const dialogs = { "reset": resetDialog, "logout": logoutDialog, "fallback": fallbackDialog };
        if (dialogs[query.dialog])
            dialogs[query.dialog].open();
    }

    ConfirmDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        title: "退出登录"
        message: "确定要退出当前账号吗？"
        confirmText: "退出"
        onConfirmed: resetState.signOut()
    }

    ResetDataDialog {
        id: resetDialog
        resetState: resetState
    }

    ConfirmDialog {
        id: fallbackDialog
        objectName: "fallbackDialog"
        title: "云端连接受阻"
        iconName: "cloud_off"
        iconColor: ThemeController.warning
        message: "由于网络环境限制，连接 Supabase 云端数据库超时或被阻断（Connection reset by peer）。\n\n您是否希望【仅清空手机本地的所有离线数据与缓存】？\n\n清空后手机本地界面将恢复初始空白状态。待后续开启网络代理后，亦可重新与云端同步。"
        confirmText: "仅清空本地数据"
        confirmColor: ThemeController.warning
        confirmFill: ThemeController.warningFill
        filledConfirm: true
        onConfirmed: resetState.clearLocalOnly()
    }
}
