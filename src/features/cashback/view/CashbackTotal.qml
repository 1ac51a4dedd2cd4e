import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pennyloft

// One half of the cashback banner: a white label above a large white total, centred.
ColumnLayout {
    id: total

    property string label
    property string amount
    property string amountName

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    spacing: 6

    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: total.label
        font.pixelSize: 14
        color: ThemeController.onFilledCaption
    }
    Label {
        objectName: total.amountName
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: total.amount
        font.pixelSize: 32
        font.weight: Font.Bold
        color: ThemeController.onFilled
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 18
    }
}
