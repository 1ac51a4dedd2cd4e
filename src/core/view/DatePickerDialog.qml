import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// A date picker in a centred dialog: a month grid between the earliest and the latest date,
// with the month switched by the arrows or by a year chosen from the list under the month's
// title. "确定" hands over the chosen day; "取消", Escape and a tap beside the dialog change
// nothing. Dates are ISO texts ("2026-08-15").
// Controls get objectNames from the dialog's: <name>Previous, <name>Next, <name>MonthTitle,
// <name>Year_<year>, <name>Day_<date>, <name>Cancel and <name>Confirm.
Dialog {
    id: dialog

    signal picked(string date)

    // Opens at the initial date, which is moved into the range when it lies outside it.
    function openAt(initial, earliest, latest) {
        pickerState.begin(initial, earliest, latest);
        choosingYear = false;
        open();
    }

    property bool choosingYear: false
    readonly property var chinese: Qt.locale("zh_CN")

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 360)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    topPadding: 8

    background: Rectangle {
        radius: 20
        color: dialog.Material.dialogColor
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    DatePickerState {
        id: pickerState
    }

    header: ColumnLayout {
        spacing: 2
        Label {
            Layout.topMargin: 20
            Layout.leftMargin: 24
            text: "选择日期"
            font.pixelSize: 13
            opacity: 0.7
        }
        Label {
            objectName: dialog.objectName + "Selected"
            Layout.leftMargin: 24
            text: pickerState.selectedText
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 1
            color: dialog.Material.dividerColor
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            ToolButton {
                objectName: dialog.objectName + "MonthTitle"
                contentItem: RowLayout {
                    spacing: 2
                    Label {
                        text: pickerState.shownMonthText
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Icon {
                        name: dialog.choosingYear ? "arrow_drop_up" : "arrow_drop_down"
                        size: 22
                        color: ThemeController.secondaryText
                    }
                }
                onClicked: dialog.choosingYear = !dialog.choosingYear
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: dialog.objectName + "Previous"
                visible: !dialog.choosingYear
                enabled: pickerState.canShowPreviousMonth
                opacity: enabled ? 1 : 0.35
                contentItem: Icon { name: "chevron_left"; size: 24; color: dialog.Material.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "上个月"
                onClicked: pickerState.showPreviousMonth()
            }
            ToolButton {
                objectName: dialog.objectName + "Next"
                visible: !dialog.choosingYear
                enabled: pickerState.canShowNextMonth
                opacity: enabled ? 1 : 0.35
                contentItem: Icon { name: "chevron_right"; size: 24; color: dialog.Material.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "下个月"
                onClicked: pickerState.showNextMonth()
            }
        }

        // Not a bound file (pragma ComponentBehavior: Bound): Qt 6.4's MonthGrid sets a property
        // on each day's context, which a bound delegate's context refuses (a warning per day).
        // The year and day delegates reach the dialog's ids through their context, which the
        // linter does not follow.
        // qmllint disable unqualified
        GridLayout {
            visible: dialog.choosingYear
            Layout.fillWidth: true
            Layout.preferredHeight: days.implicitHeight + weekdays.implicitHeight
            columns: 3
            rowSpacing: 6
            columnSpacing: 6
            Repeater {
                model: pickerState.years
                delegate: Rectangle {
                    required property int modelData
                    readonly property bool current: modelData === pickerState.shownYear
                    objectName: dialog.objectName + "Year_" + modelData
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: 40
                    radius: 20
                    color: current ? ThemeController.filled : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: 15
                        font.weight: parent.current ? Font.Bold : Font.Normal
                        color: parent.current ? ThemeController.onFilled : dialog.Material.foreground
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            pickerState.showYear(parent.modelData);
                            dialog.choosingYear = false;
                        }
                    }
                }
            }
        }

        DayOfWeekRow {
            id: weekdays
            visible: !dialog.choosingYear
            Layout.fillWidth: true
            // Qt 6.4's qmllint knows no QLocale property type.
            locale: dialog.chinese // qmllint disable type
            delegate: Label {
                required property string shortName
                text: shortName
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                opacity: 0.6
            }
        }

        MonthGrid {
            id: days
            visible: !dialog.choosingYear
            Layout.fillWidth: true
            // Qt 6.4's qmllint knows no QLocale property type.
            locale: dialog.chinese // qmllint disable type
            year: pickerState.shownYear
            // MonthGrid counts months from 0.
            month: pickerState.shownMonth - 1
            delegate: Item {
                id: cell
                // The grid's roles: month counts from 0.
                required property int year
                required property int month
                required property int day
                required property bool today
                readonly property int dayYear: year
                readonly property int dayMonth: month + 1
                readonly property int dayNumber: day
                // ISO texts order as the dates do.
                readonly property string iso: dayYear + "-" + String(dayMonth).padStart(2, "0") + "-"
                                              + String(dayNumber).padStart(2, "0")
                readonly property bool inShownMonth: dayMonth === pickerState.shownMonth
                readonly property bool selectable: pickerState.earliestDate <= iso && iso <= pickerState.latestDate
                readonly property bool selected: pickerState.selectedDate === iso
                objectName: dialog.objectName + "Day_" + iso
                implicitWidth: 40
                implicitHeight: 40

                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: cell.selected ? ThemeController.filled : "transparent"
                    border.width: cell.today && !cell.selected ? 1 : 0
                    border.color: ThemeController.primary
                }
                Label {
                    anchors.centerIn: parent
                    text: cell.dayNumber
                    font.pixelSize: 14
                    font.weight: cell.selected ? Font.Bold : Font.Normal
                    color: cell.selected ? ThemeController.onFilled : dialog.Material.foreground
                    opacity: !cell.selectable ? 0.25 : cell.inShownMonth ? 1 : 0.45
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.selectable
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pickerState.select(cell.dayYear, cell.dayMonth, cell.dayNumber)
                }
            }
        }
        // qmllint enable unqualified
    }

    footer: DialogFooter {
        CompactButton {
            objectName: dialog.objectName + "Cancel"
            text: "取消"
            textColor: ThemeController.secondaryText
            onClicked: dialog.reject()
        }
        CompactButton {
            objectName: dialog.objectName + "Confirm"
            text: "确定"
            font.weight: Font.Bold
            onClicked: {
                dialog.accept();
                dialog.picked(pickerState.selectedDate);
            }
        }
    }
}
