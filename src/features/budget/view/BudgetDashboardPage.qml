pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Budget

// The budget tab: a card for every budget of the current month, and the button that opens
// the budget editor.
AppPage {
    id: page
    objectName: "budgetDashboardPage"

    readonly property color greyText: ThemeController.secondaryText

    // The cards lay out in as many columns as there is room for.
    maxContentWidth: ContentLayout.wideWidth

    BudgetDashboardPageState {
        id: pageState
    }

    header: PageHeader {
        title: "月度预算"
        showBack: false
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: pageState.body === BudgetDashboardPageState.Loading
        running: visible
    }

    Label {
        objectName: "budgetError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: pageState.body === BudgetDashboardPageState.Error
        text: pageState.errorText
        color: page.greyText
    }

    Column {
        objectName: "noBudgetsView"
        anchors.centerIn: parent
        // Centred in the space above the floating tab bar.
        anchors.verticalCenterOffset: -40
        visible: pageState.body === BudgetDashboardPageState.NoBudgets
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "pie_chart_outline"
            size: 64
            color: page.greyText
            opacity: 0.5
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "暂无预算配置"
            font.pixelSize: 18
            color: page.greyText
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "点击右下角为账户设置月度预算"
            color: page.greyText
        }
    }

    Label {
        objectName: "noBudgetThisMonth"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        visible: pageState.body === BudgetDashboardPageState.NoneThisMonth
        text: pageState.noBudgetThisMonthText
        color: page.greyText
    }

    // The cards in one column, or two where the window has room; cards side by side are
    // as tall as each other.
    Flickable {
        id: list
        objectName: "budgetList"
        anchors.fill: parent
        visible: pageState.body === BudgetDashboardPageState.Cards
        // Room below the last card, clear of the editor button and the floating tab bar.
        contentHeight: cards.implicitHeight + 8 + ContentLayout.floatingButtonClearance
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: cards
            x: 16
            y: 8
            width: list.width - 32
            columns: ContentLayout.columns(width)
            columnSpacing: ContentLayout.cardSpacing
            rowSpacing: ContentLayout.cardSpacing

            Repeater {
                model: pageState.cards
                delegate: BudgetCard {
                    required property int index
                    objectName: "budgetCard_" + index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: (cards.width - cards.columnSpacing * (cards.columns - 1)) / cards.columns
                }
            }
        }
    }

    FloatingActionButton {
        objectName: "setBudgetButton"
        text: "设置预算"
        onClicked: AppContext.router.push("/add_budget")
    }
}
