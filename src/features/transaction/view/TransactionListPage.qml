import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// The ledger tab: every transaction grouped by day, narrowed by type and category, with the
// card actions and a floating button for a new entry.
AppPage {
    id: page
    objectName: "transactionListPage"

    readonly property color greyText: page.Material.hintTextColor
    readonly property color bandColor: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.05) : "#F3F4F6"
    readonly property color cardColor: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.04) : "white"

    TransactionListPageState {
        id: pageState
        onMessage: text => AppContext.showMessage(text)
        onNavigate: (location, extra) => AppContext.router.push(location, extra)
        onChanged: page.openRequestedPopup()
    }

    // A location such as "/transactions?type=expense&sheet=actions" starts on a type and opens
    // the first card's action sheet ("sheet=actions") or its delete confirmation
    // ("dialog=delete") once the list has loaded, so that every state of the screen can be
    // reached by its address.
    property var requestedPopup: null
    Component.onCompleted: {
        const query = page.routeEntry.query || {}
        if (["expense", "income", "transfer"].indexOf(query.type) >= 0)
            pageState.typeFilter = query.type
        if (query.sheet === "actions")
            requestedPopup = actionSheet
        else if (query.dialog === "delete")
            requestedPopup = deleteDialog
        openRequestedPopup()
    }
    function openRequestedPopup() {
        if (!requestedPopup || pageState.loading || pageState.isEmpty)
            return
        const popup = requestedPopup
        requestedPopup = null
        // Row 0 is the newest day's header, row 1 its first card.
        pageState.chooseCard(1)
        popup.open()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: headerColumn.implicitHeight + 12
        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            spacing: 10
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "账单流水"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 38
                radius: 10
                color: page.bandColor
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 3
                    spacing: 3
                    Repeater {
                        model: [{ type: "all", word: "全部" }].concat(LedgerTypes.entries)
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool selected: pageState.typeFilter === modelData.type
                            objectName: "segment_" + modelData.type
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            radius: 8
                            color: selected ? (ThemeController.dark ? Qt.rgba(1, 1, 1, 0.14) : "white") : "transparent"
                            Label {
                                anchors.centerIn: parent
                                text: modelData.word
                                font.pixelSize: 14
                                font.weight: parent.selected ? Font.Bold : Font.Normal
                                color: parent.selected ? ThemeController.primary : page.greyText
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageState.typeFilter = modelData.type
                            }
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: pageState.loading
        running: visible
    }
    Label {
        objectName: "listError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !pageState.loading && pageState.errorText !== ""
        text: pageState.errorText
        color: page.greyText
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !pageState.loading && pageState.errorText === ""
        spacing: 0

        ListView {
            objectName: "categoryFilterRow"
            visible: pageState.showCategoryRow
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 4
            implicitHeight: 40
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: ["all"].concat(pageState.categories)
            delegate: Rectangle {
                required property string modelData
                readonly property bool selected: pageState.categoryFilter === modelData
                objectName: "categoryFilter_" + modelData
                height: 32
                width: chipLabel.implicitWidth + 24
                radius: 16
                color: selected ? Qt.rgba(ThemeController.primary.r, ThemeController.primary.g, ThemeController.primary.b, 0.15) : page.bandColor
                Label {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: modelData === "all" ? "全部细分" : modelData
                    font.pixelSize: 13
                    font.weight: parent.selected ? Font.Bold : Font.Normal
                    color: parent.selected ? ThemeController.primary : page.Material.foreground
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pageState.categoryFilter = modelData
                }
            }
        }

        Item {
            objectName: "emptyView"
            visible: pageState.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                // Centred in the space above the floating tab bar.
                anchors.verticalCenterOffset: -40
                spacing: 12
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "receipt_long"; size: 72; color: page.greyText; opacity: 0.5 }
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "暂无流水记录"; color: page.greyText }
            }
        }

        Rectangle {
            objectName: "summaryBar"
            visible: !pageState.isEmpty && pageState.showSummary
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: 40
            color: ThemeController.dark ? "#1A2A3D" : "#E3F2FD"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                Label { objectName: "summaryLabel"; Layout.fillWidth: true; text: pageState.summaryLabel; font.weight: Font.Bold; font.pixelSize: 13; elide: Text.ElideRight }
                Label { objectName: "summaryTotal"; text: pageState.summaryTotal; font.weight: Font.Black; font.pixelSize: 14; color: ThemeController.primary }
            }
        }

        ListView {
            id: list
            objectName: "transactionList"
            visible: !pageState.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: pageState.rows
            reuseItems: true
            cacheBuffer: 400
            bottomMargin: 170
            ScrollBar.vertical: ScrollBar {}

            // Pull-to-refresh: dragging the top down past the threshold.
            readonly property bool pulledFar: verticalOvershoot < -70
            onDragEnded: if (pulledFar) pageState.refresh()
            header: Item {
                width: list.width
                height: pageState.refreshing ? 44 : 0
                Behavior on height { NumberAnimation { duration: 150 } }
                BusyIndicator { anchors.centerIn: parent; running: pageState.refreshing; visible: pageState.refreshing; width: 32; height: 32 }
            }

            delegate: Loader {
                required property int index
                required property bool isHeader
                required property var date
                required property var totals
                required property var title
                required property var time
                required property var accountText
                required property var amountText
                required property var outgoing
                required property var icon
                required property var cashbackText
                width: list.width
                sourceComponent: isHeader ? dayHeader : card
            }
        }
    }

    Component {
        id: dayHeader
        Rectangle {
            width: list.width
            height: 36
            color: page.bandColor
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                Label { text: parent.parent.parent.date; font.weight: Font.Bold; font.pixelSize: 13 }
                Item { Layout.fillWidth: true }
                Label { text: parent.parent.parent.totals; font.pixelSize: 12; color: page.greyText }
            }
        }
    }

    Component {
        id: card
        Rectangle {
            id: cardItem
            readonly property var row: parent
            readonly property color tone: row.outgoing ? "#E53935" : "#2E7D32"
            objectName: "card_" + row.index
            width: list.width
            height: 68
            color: cardHover.hovered ? (ThemeController.dark ? Qt.rgba(1, 1, 1, 0.08) : "#F7F9FC") : page.cardColor
            Behavior on color { ColorAnimation { duration: 100 } }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Rectangle {
                    width: 38; height: 38; radius: 19
                    color: Qt.rgba(cardItem.tone.r, cardItem.tone.g, cardItem.tone.b, 0.12)
                    Icon { anchors.centerIn: parent; name: cardItem.row.icon; size: 20; color: cardItem.tone }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label { text: cardItem.row.title; font.weight: Font.Bold; font.pixelSize: 15; elide: Text.ElideRight; Layout.maximumWidth: list.width * 0.45 }
                        Rectangle {
                            visible: cardItem.row.cashbackText !== ""
                            implicitWidth: badge.implicitWidth + 10
                            implicitHeight: badge.implicitHeight + 4
                            radius: 4
                            color: Qt.rgba(1, 0.6, 0, 0.15)
                            Label { id: badge; anchors.centerIn: parent; text: cardItem.row.cashbackText; font.pixelSize: 10; color: "#EF6C00" }
                        }
                        Item { Layout.fillWidth: true }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label { text: cardItem.row.time; font.pixelSize: 12; color: page.greyText }
                        Rectangle {
                            visible: cardItem.row.accountText !== ""
                            implicitWidth: account.implicitWidth + 10
                            implicitHeight: account.implicitHeight + 4
                            radius: 4
                            color: ThemeController.dark ? "#1A2A3D" : "#E3F2FD"
                            Label { id: account; anchors.centerIn: parent; text: cardItem.row.accountText; font.pixelSize: 11; color: "#1E88E5" }
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
                Label { text: cardItem.row.amountText; font.weight: Font.Bold; font.pixelSize: 16; color: cardItem.tone }
            }
            Rectangle { anchors.bottom: parent.bottom; anchors.left: parent.left; anchors.leftMargin: 66; anchors.right: parent.right; height: 1; color: page.greyText; opacity: 0.12 }
            HoverHandler { id: cardHover; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                onTapped: {
                    pageState.chooseCard(cardItem.row.index)
                    actionSheet.open()
                }
            }
        }
    }

    RoundButton {
        objectName: "newTransactionButton"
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
            Icon { name: "edit"; size: 20; color: "white" }
            Label { text: "记一笔"; color: "white"; font.pixelSize: 15; font.weight: Font.Bold; anchors.verticalCenter: parent.verticalCenter }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onClicked: AppContext.router.push("/add_transaction")
    }

    BottomSheet {
        id: actionSheet
        objectName: "actionSheet"
        height: actionColumn.implicitHeight + topPadding + 16
        ColumnLayout {
            id: actionColumn
            anchors.fill: parent
            spacing: 0
            ActionEntry {
                objectName: "editAction"
                iconName: "edit"
                text: "编辑流水"
                tone: "#1E88E5"
                onClicked: {
                    actionSheet.close()
                    AppContext.router.push("/add_transaction", pageState.chosenTransaction())
                }
            }
            ActionEntry {
                objectName: "deleteAction"
                iconName: "delete"
                text: "删除该笔流水"
                tone: "#E53935"
                textColor: "#E53935"
                onClicked: {
                    actionSheet.close()
                    deleteDialog.open()
                }
            }
            ActionEntry {
                objectName: "cashbackAction"
                visible: pageState.chosenIsExpense
                iconName: "monetization_on"
                text: "记录返利"
                tone: "#EF6C00"
                onClicked: {
                    actionSheet.close()
                    pageState.recordCashbackForChosen()
                }
            }
        }
    }

    component ActionEntry: ItemDelegate {
        id: entry
        readonly property color boxTone: ThemeController.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
        readonly property color greyTone: Material.hintTextColor
        property string iconName
        property color tone
        property color textColor: entry.Material.foreground
        Layout.fillWidth: true
        height: 56
        contentItem: RowLayout {
            spacing: 14
            Icon { name: entry.iconName; color: entry.tone }
            Label { Layout.fillWidth: true; text: entry.text; font.pixelSize: 15; color: entry.textColor }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "确认删除?"
        message: "删除后该流水所涉及的账户余额和预算将被自动还原。"
        confirmText: "确认删除"
        onConfirmed: pageState.deleteChosen()
    }
}
