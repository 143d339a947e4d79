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
        implicitWidth: 46
        implicitHeight: 28
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        onToggled: {
            const wanted = toggle.checked;
            toggle.checked = Qt.binding(function () { return row.checked; });
            row.toggleRequested(wanted);
        }
        indicator: ToggleSwitch {
            x: 0
            y: (toggle.height - height) / 2
            checked: toggle.checked
        }
        contentItem: Item {}
    }
}
