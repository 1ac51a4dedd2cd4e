import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Budget

// The budget editor: a month, an account and a monthly limit.
AppPage {
    id: page
    objectName: "addBudgetPage"

    AddBudgetPageState {
        id: pageState
        onMessage: text => AppContext.showMessage(text)
        onCloseRequested: AppContext.router.pop()
    }

    header: PageHeader {
        title: "设置月度预算"
        titleObjectName: "editorTitle"
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: pageState.body === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "budgetEditorBodyText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: pageState.body === ContentView.Error || pageState.body === ContentView.Empty
        text: pageState.bodyText
        color: ThemeController.secondaryText
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: pageState.body === ContentView.Content
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            x: (flick.width - width) / 2
            y: 16
            width: Math.min(flick.width - 48, 480)
            spacing: 20

            FormTextField {
                objectName: "budgetMonthField"
                Layout.fillWidth: true
                label: "生效月份"
                placeholder: "例如: 2026-08"
                iconName: "date_range"
                text: pageState.month
                errorText: pageState.monthError
                onTextChanged: pageState.month = text
            }
            FormDropDown {
                objectName: "budgetAccount"
                Layout.fillWidth: true
                label: "预算归属账户"
                iconName: "account_balance_wallet"
                model: pageState.accountNames
                chosenIndex: pageState.accountIndex
                onChosen: index => pageState.accountIndex = index
            }
            FormTextField {
                objectName: "budgetLimitField"
                Layout.fillWidth: true
                label: "月度预算上限"
                placeholder: "0.00"
                iconName: "attach_money"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: pageState.limit
                errorText: pageState.limitError
                onTextChanged: pageState.limit = text
                onAccepted: pageState.saveBudget()
            }
            PrimaryButton {
                objectName: "saveBudgetButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "保存预算"
                busy: pageState.busy
                onClicked: pageState.saveBudget()
            }
        }
    }
}
