pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// A row that ends in an on/off switch. Moving the switch or tapping the row asks for the
// opposite of the value shown; the value itself comes from the owner, never from the switch.
PbxRow {
    id: row
    title: ""
    subtitle: ""
    property bool checked: false
    signal toggleRequested(bool on)

    // The row is the switch for the keyboard (Space, Enter) and for assistive technology.
    tapAction: function () { row.toggleRequested(!row.checked); }
    accessibleRole: Accessible.CheckBox
    accessibleCheckable: true
    accessibleChecked: row.checked

    B.Switch {
        id: toggle
        objectName: row.objectName + "Switch"
        checked: row.checked
        focusPolicy: Qt.NoFocus
        padding: 0
        implicitWidth: 44
        implicitHeight: 26
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        onToggled: {
            const wanted = toggle.checked;
            toggle.checked = Qt.binding(function () { return row.checked; });
            row.toggleRequested(wanted);
        }
        indicator: Rectangle {
            implicitWidth: 44
            implicitHeight: 26
            x: 0
            y: (toggle.height - height) / 2
            radius: 13
            color: toggle.checked ? row.accent : row.palette.subtleFill
            border.width: toggle.checked ? 0 : 1
            border.color: row.palette.border
            Behavior on color { ColorAnimation { duration: 120 } }
            Rectangle {
                x: toggle.checked ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 10
                color: "#FFFFFF"
                border.width: toggle.checked ? 0 : 1
                border.color: row.palette.border
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
        contentItem: Item {}
    }
}
