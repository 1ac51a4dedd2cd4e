import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft
import Pennyloft.Transaction

// The ledger tab: every transaction grouped by day, narrowed by type and category, with the
// card actions and a floating button for a new entry.
AppPage {
    id: page
    objectName: "transactionListPage"

    readonly property color greyText: ThemeController.secondaryText
    // A desktop window shows the ledger wider, each card on one line.
    maxContentWidth: twoColumnWidth

    TransactionListPageState {
        id: pageState
        onMessage: text => AppContext.showMessage(text)
        onNavigate: (location, extra) => AppContext.router.push(location, extra)
        onChanged: page.openRequestedPopup()
    }

    shortcutActions: ({
        refresh: () => pageState.refresh(),
        find: () => searchField.forceActiveFocus(Qt.ShortcutFocusReason),
        findType: () => typeFilter.forceActiveFocus(Qt.ShortcutFocusReason),
        // Escape ends a search first.
        back: () => {
            if (pageState.searchText !== "")
                page.endSearch()
            else
                AppShortcuts.trigger("back")
        }
    })
    function endSearch() {
        pageState.searchText = ""
        list.forceActiveFocus()
    }

    // A location such as "/transactions?type=expense&sheet=actions" starts on a type, searches
    // ("q=…"), focuses the search field ("focus=search", where Ctrl+F leads) or the type filter
    // ("focus=filter", Ctrl+Shift+F), and opens the first card's action sheet ("sheet=actions")
    // or its delete confirmation ("dialog=delete") once the list has loaded, so that every
    // state of the screen can be reached by its address.
    property var requestedPopup: null
    Component.onCompleted: {
        const query = page.routeEntry.query || {}
        if (LedgerTypes.entries.some(entry => entry.type === query.type))
            pageState.typeFilter = query.type
        if (query.q)
            pageState.searchText = query.q
        if (query.focus === "search")
            searchField.forceActiveFocus(Qt.ShortcutFocusReason)
        else if (query.focus === "filter")
            typeFilter.forceActiveFocus(Qt.ShortcutFocusReason)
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
            // Words, pinyin, amounts (35.5, 100-200, >500), dates (2024-03, 2024-03..2024-05),
            // #tag and @account; Ctrl+F focuses it, Escape or the clear button ends the search.
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "搜索备注、分类、账户、金额或日期"
                text: pageState.searchText
                leftPadding: 40
                rightPadding: clearSearch.visible ? 40 : 12
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextEdited: pageState.searchText = text
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: page.greyText
                }
                ToolButton {
                    id: clearSearch
                    objectName: "clearSearchButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: searchField.text !== ""
                    focusPolicy: Qt.NoFocus
                    onClicked: page.endSearch()
                    ToolTip.visible: hovered
                    ToolTip.text: "清除搜索"
                    contentItem: Icon { name: "close"; size: 18; color: page.greyText }
                }
            }
            // Ctrl+Shift+F (or Tab from the search field) focuses the type filter; Left and
            // Right then move between the types.
            SegmentedControl {
                id: typeFilter
                objectName: "typeFilter"
                Layout.fillWidth: true
                segments: [{ value: "all", label: "全部" },
                           ...Array.from(LedgerTypes.entries, entry => ({ value: entry.type, label: entry.word }))]
                current: pageState.typeFilter
                onChosen: type => pageState.typeFilter = type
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

        CategoryFilterChips {
            objectName: "categoryFilterRow"
            visible: pageState.showCategoryRow
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 4
            listState: pageState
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
                Label {
                    objectName: "emptyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: pageState.searching ? "没有找到匹配的流水" : "暂无流水记录"
                    color: page.greyText
                }
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: pageState.offersImport
                    topPadding: 8
                    spacing: 8
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "已经在别处记过账？"
                        color: page.greyText
                        font.pixelSize: 13
                    }
                    CompactButton {
                        objectName: "emptyImportButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "导入账单"
                        filled: true
                        onClicked: AppContext.router.push("/import")
                    }
                }
            }
        }

        FilterSummaryBar {
            objectName: "summaryBar"
            visible: !pageState.isEmpty && pageState.showSummary
            Layout.fillWidth: true
            Layout.topMargin: 6
            listState: pageState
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
            bottomMargin: ContentLayout.floatingButtonClearance
            ScrollBar.vertical: ScrollBar {}

            // Pull-to-refresh: dragging the top down past the threshold.
            readonly property bool pulledFar: verticalOvershoot < -70
            onDragEnded: if (pulledFar) pageState.refresh()
            // The file is not bound (pragma ComponentBehavior: Bound): Qt 6.4 makes a list's
            // header and footer, and a Loader's item, in a context of their own, which a bound
            // component refuses. The components here reach the page's ids through their
            // context, which qmllint cannot follow.
            // qmllint disable unqualified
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
                required property var type
                required property var icon
                required property var cashbackText
                width: list.width
                sourceComponent: isHeader ? dayHeader : card
            }
        }
    }

    Component {
        id: dayHeader
        DayHeader {}
    }

    Component {
        id: card
        TransactionCard {
            markedTitle: pageState.searching ? pageState.markedTitle(row.title, ThemeController.primary) : ""
            onTapped: {
                pageState.chooseCard(row.index)
                actionSheet.open()
            }
        }
    }
    // qmllint enable unqualified

    FloatingActionButton {
        objectName: "newTransactionButton"
        iconName: "edit"
        text: "记一笔"
        shortcutAction: "newTransaction"
        onClicked: AppContext.router.push("/add_transaction")
    }

    TransactionActionSheet {
        id: actionSheet
        objectName: "actionSheet"
        listState: pageState
        onDeleteRequested: deleteDialog.open()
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
