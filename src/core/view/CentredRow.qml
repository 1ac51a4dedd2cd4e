import QtQuick

// A row of items centred in the space it is given, as large as the row: the content of a
// button or a tab that shows an icon before its text. Its items line up on the row
// (anchors.verticalCenter: parent.verticalCenter).
Item {
    default property alias content: row.data
    property alias spacing: row.spacing

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
    }
}
