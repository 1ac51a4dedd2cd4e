import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pennyloft

// One amount of a budget card: its grey label above "¥ " and the amount, left- or
// right-aligned.
ColumnLayout {
    id: amountColumn

    property string label
    property string amount
    property string amountName
    property int size: 16
    property bool bold: false
    property bool alignRight: false
    property color amountColor: Material.foreground

    spacing: 4

    Label {
        Layout.alignment: amountColumn.alignRight ? Qt.AlignRight : Qt.AlignLeft
        text: amountColumn.label
        font.pixelSize: 13
        color: ThemeController.secondaryText
    }
    Label {
        objectName: amountColumn.amountName
        Layout.alignment: amountColumn.alignRight ? Qt.AlignRight : Qt.AlignLeft
        text: amountColumn.amount
        font.pixelSize: amountColumn.size
        font.weight: amountColumn.bold ? Font.Bold : Font.Normal
        color: amountColumn.amountColor
    }
}
