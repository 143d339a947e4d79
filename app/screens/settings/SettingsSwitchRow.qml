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

    tapAction: function () { row.toggleRequested(!row.checked); }
    // One element for assistive technology: the row is the switch.
    Accessible.role: Accessible.CheckBox
    Accessible.name: row.title
    Accessible.description: row.subtitle
    Accessible.checkable: true
    Accessible.checked: row.checked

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
