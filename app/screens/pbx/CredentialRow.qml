pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One detail of the sign-in details: its label small over its value, any buttons of its
// own (the password's show button), and a copy button while there is a value to copy. An
// empty value says how to get one.
Item {
    id: row
    required property string label
    // What shows (the password's dots while hidden).
    required property string shownValue
    // What is copied, the real value; empty shows the hint and no copy button.
    property string value: row.shownValue
    // The owner copies after a check of its own (the password).
    property bool deferredCopy: false
    default property alias buttons: extra.data
    signal copyRequested()

    readonly property var palette: QuorvexTheme.palette
    readonly property alias copyButton: copy

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(texts.implicitHeight + 24, 60)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.label
            textFormat: Text.PlainText
            color: row.palette.textMuted
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Text {
            objectName: row.objectName + "Value"
            width: parent.width
            text: row.value === "" ? "Not shown. Reset to get a new one." : row.shownValue
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: row.value === "" ? row.palette.textSecondary : row.palette.text
            font.pixelSize: 15
            font.weight: row.value === "" ? Font.Normal : Font.Bold
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        Row {
            id: extra
            anchors.verticalCenter: parent.verticalCenter
        }
        CopyButton {
            id: copy
            objectName: row.objectName + "Copy"
            visible: row.value !== ""
            anchors.verticalCenter: parent.verticalCenter
            tooltip: "Copy " + row.label.toLowerCase()
            deferred: row.deferredCopy
            value: function () { return row.value; }
            onCopyRequested: row.copyRequested()
        }
    }
}
