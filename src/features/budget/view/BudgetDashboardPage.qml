import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The budget tab: a card for every budget of the current month, and the button that opens
// the budget editor.
AppPage {
    id: page
    objectName: "budgetDashboardPage"

    readonly property color greyText: page.Material.hintTextColor

    // The cards lay out in two columns where there is room.
    maxContentWidth: twoColumnWidth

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
        contentHeight: cards.implicitHeight + 8 + 180
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: cards
            x: 16
            y: 8
            width: list.width - 32
            columns: ContentLayout.columns(width)
            columnSpacing: 16
            rowSpacing: 16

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

    RoundButton {
        objectName: "setBudgetButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        // Above the main layout's floating tab bar.
        anchors.bottomMargin: 100
        width: fabRow.implicitWidth + 36
        height: 52
        radius: 16
        Material.background: ThemeController.filled
        Material.elevation: 6
        contentItem: Row {
            id: fabRow
            spacing: 8
            anchors.centerIn: parent
            Icon { name: "add"; size: 22; color: "white" }
            Label { text: "设置预算"; color: "white"; font.pixelSize: 15; font.weight: Font.Bold; anchors.verticalCenter: parent.verticalCenter }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onClicked: AppContext.router.push("/add_budget")
    }
}
