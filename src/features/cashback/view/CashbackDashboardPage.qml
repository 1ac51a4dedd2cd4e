pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Cashback

// The cashback tab: this month's and the running total, and every cashback record. A record
// is deleted by swiping its row to the left, from its right-click menu or with the delete
// button its row shows under the mouse, each time after a confirmation.
AppPage {
    id: page
    objectName: "cashbackDashboardPage"

    readonly property color greyText: ThemeController.secondaryText
    // A desktop window shows the records wider, as the ledger.
    maxContentWidth: twoColumnWidth

    CashbackDashboardPageState {
        id: pageState
        onMessage: text => AppContext.showMessage(text)
    }

    // Asks before the record of this row is deleted; `swiped` is the row to slide back when
    // the answer is no.
    function confirmDelete(row, swiped) {
        pageState.chooseRow(row)
        deleteDialog.swipedRow = swiped
        deleteDialog.open()
    }

    // "/cashbacks?dialog=delete" opens the confirmation for the first record once the list
    // has loaded, so that the dialog can be reached by its address.
    property bool deleteRequested: false
    Component.onCompleted: {
        deleteRequested = (page.routeEntry.query || {}).dialog === "delete"
        openRequestedDialog()
    }
    Connections {
        target: pageState
        function onChanged() { page.openRequestedDialog() }
    }
    function openRequestedDialog() {
        if (!deleteRequested || pageState.isEmpty)
            return
        deleteRequested = false
        confirmDelete(0, null)
    }

    header: PageHeader {
        title: "羊毛返现"
        showBack: false
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: pageState.body === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "cashbackError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: pageState.body === ContentView.Error
        text: pageState.errorText
        color: page.greyText
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        visible: pageState.body === ContentView.Content
        spacing: 16

        CashbackBanner {
            Layout.fillWidth: true
            monthTotal: pageState.monthTotalText
            runningTotal: pageState.runningTotalText
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        Label {
            Layout.leftMargin: 20
            text: "返现记录"
            font.pixelSize: 18
            font.weight: Font.Bold
            color: page.greyText
        }

        Item {
            objectName: "cashbackEmptyView"
            visible: pageState.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -50
                spacing: 12
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "money_off"
                    size: 64
                    color: page.greyText
                    opacity: 0.5
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "暂无返现记录"
                    font.pixelSize: 18
                    color: page.greyText
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "在流水列表中点击支出记录即可录入返现"
                    color: page.greyText
                }
            }
        }

        ListView {
            id: list
            objectName: "cashbackList"
            visible: !pageState.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: pageState.rows
            clip: true
            // Clear of the floating tab bar.
            bottomMargin: ContentLayout.tabBarClearance
            ScrollBar.vertical: ScrollBar {}
            delegate: CashbackRow {
                width: list.width
                onDeleteRequested: (index, swiped) => page.confirmDelete(index, swiped)
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteCashbackDialog"
        property CashbackRow swipedRow: null
        title: "确认删除"
        message: "删除此返现记录将自动扣除对应的账户余额并恢复相关的预算占用。是否继续？"
        cancelText: "取消"
        confirmText: "确认删除"
        onConfirmed: pageState.deleteChosen()
        // A no, however given, slides the swiped row back; a yes has removed it by now.
        onClosed: {
            if (swipedRow)
                swipedRow.swipe.close()
            swipedRow = null
        }
    }
}
