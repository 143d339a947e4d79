pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One row of the hub's card: the record's row with its call button, the administrators'
// holiday switch and delete button, and for records that open, the tap that opens them.
// It draws its own divider: the list card sees the list as one child.
Item {
    id: line
    required property int index
    required property string key
    required property string title
    required property string subtitle
    required property string badgeText
    required property string icon
    required property color accent
    required property bool subtitleWarning
    required property string callNumber
    required property string callLabel
    required property bool opens
    required property string deleteTip
    required property string deleteAction
    required property bool hasHoliday
    required property bool holiday
    property int rowCount: 0
    property real cornerRadius: 0

    signal openRequested(string key)
    signal callRequested(string number, string label)
    signal removeRequested(string key, string label, string action)
    signal holidayRequested(string key, bool on)

    Rectangle {
        objectName: "rowDivider"
        visible: line.index > 0
        x: 70
        width: Math.max(0, line.width - 70)
        height: 1
        color: QuorvexTheme.palette.border
    }

    PbxRow {
        id: row
        objectName: "pbxHubRow_" + line.key
        anchors.fill: parent
        title: line.title
        subtitle: line.subtitle
        badgeText: line.badgeText
        icon: line.icon
        accent: line.accent
        subtitleColor: line.subtitleWarning ? StatusTone.warning : undefined
        topRadius: line.index === 0 ? line.cornerRadius : 0
        bottomRadius: line.index === line.rowCount - 1 ? line.cornerRadius : 0
        tapAction: line.opens ? function () { line.openRequested(line.key); } : null

        AccessibleButton {
            id: holidaySwitch
            objectName: "holidaySwitch_" + line.key
            visible: line.hasHoliday
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 46
            implicitHeight: 28
            Accessible.role: Accessible.CheckBox
            Accessible.name: "Holiday mode"
            accessibleCheckable: true
            accessibleChecked: line.holiday
            // The switch shows the controller's value; a press asks for the other one.
            onClicked: line.holidayRequested(line.key, !line.holiday)
            Keys.onReturnPressed: holidaySwitch.clicked()
            Keys.onEnterPressed: holidaySwitch.clicked()
            background: null
            contentItem: ToggleSwitch {
                checked: line.holiday
                focusRing: holidaySwitch.visualFocus
            }
            HoverToolTip {
                owner: holidaySwitch
                shown: holidaySwitch.hovered
                text: "Holiday mode"
            }
        }
        IconAction {
            objectName: "deleteButton_" + line.key
            visible: line.deleteTip !== ""
            anchors.verticalCenter: parent.verticalCenter
            iconName: "delete"
            tip: line.deleteTip
            tone: StatusTone.critical
            onClicked: line.removeRequested(line.key, line.title, line.deleteAction)
        }
        IconAction {
            objectName: "callButton_" + line.key
            visible: line.callNumber !== ""
            anchors.verticalCenter: parent.verticalCenter
            iconName: "phone"
            tip: "Call " + line.callNumber
            tone: StatusTone.good
            fillOpacity: 0.12
            onClicked: line.callRequested(line.callNumber, line.callLabel)
        }
    }
}
