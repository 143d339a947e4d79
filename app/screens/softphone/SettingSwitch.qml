pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A switch that shows one setting as the controller holds it and asks for the other value
// when pressed; it never keeps a value of its own.
SwitchRow {
    id: row
    property bool value: false
    signal toggledTo(bool on)

    // Every use names its setting; the empty title only satisfies the row on its own.
    title: ""
    width: parent ? parent.width : implicitWidth
    leftPadding: 0
    rightPadding: 0
    checkable: false
    checked: row.value
    onClicked: row.toggledTo(!row.value)
}
