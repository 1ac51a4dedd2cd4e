import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Cashback

// The cashback form for one expense (the route's expenseId): the receiving account and the
// amount.
AppPage {
    id: page
    objectName: "addCashbackPage"

    AddCashbackPageState {
        id: pageState
        // Qt 6.4's qmllint knows no qint64 property type.
        expenseId: Number((page.routeEntry.query || {}).expenseId || 0) // qmllint disable type
        onMessage: text => AppContext.showMessage(text)
        onCloseRequested: AppContext.router.pop()
    }

    header: PageHeader {
        title: pageState.title
        titleObjectName: "editorTitle"
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: pageState.body === ContentView.Loading
        running: visible
    }
    Label {
        objectName: "cashbackFormBodyText"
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

            FormDropDown {
                objectName: "cashbackAccount"
                Layout.fillWidth: true
                label: "返现存入账户"
                iconName: "account_balance_wallet"
                model: pageState.accountNames
                chosenIndex: pageState.accountIndex
                onChosen: index => pageState.accountIndex = index
            }
            FormTextField {
                objectName: "cashbackAmountField"
                Layout.fillWidth: true
                label: "返现金额"
                placeholder: "0.00"
                iconName: "attach_money"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: pageState.amount
                errorText: pageState.amountError
                onTextChanged: pageState.amount = text
                onAccepted: pageState.saveCashback()
            }
            PrimaryButton {
                objectName: "saveCashbackButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "保存返现记录"
                busy: pageState.isSaving
                onClicked: pageState.saveCashback()
            }
        }
    }
}
