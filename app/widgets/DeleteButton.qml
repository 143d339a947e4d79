pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The destructive action of a form sheet; no action disables it.
Item {
    id: holder
    required property string label
    property var action: null

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight + 12

    TextButton {
        id: button
        objectName: "deleteButton"
        y: 4
        text: holder.label
        iconName: "delete"
        foreground: StatusTone.critical
        labelAlignment: Qt.AlignLeft
        leftPadding: 4
        enabled: typeof holder.action === "function"
        onClicked: holder.action()
    }
}
