pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Recent: All or Missed, the first 25 calls, the recording library and a refresh.
Column {
    id: recent
    objectName: "recentView"
    required property QuorvexController controller
    required property DialerTabState dialer
    // Sheets of other subsystems: the caller's CRM sheet, with the call's id (a note filed
    // there is attached to the call), and the recording library.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    spacing: 10

    Item {
        width: parent.width
        height: 40
        Row {
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            ChoiceChip {
                objectName: "recentAll"
                text: "All"
                checked: !recent.dialer.missedOnly
                onClicked: { recent.dialer.setMissedOnly(false); checked = Qt.binding(function () { return !recent.dialer.missedOnly; }); }
            }
            ChoiceChip {
                objectName: "recentMissed"
                text: "Missed"
                checked: recent.dialer.missedOnly
                onClicked: { recent.dialer.setMissedOnly(true); checked = Qt.binding(function () { return recent.dialer.missedOnly; }); }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            TextButton {
                objectName: "recentAiQa"
                text: "AI QA"
                iconName: "sparkle"
                onClicked: recent.sheetRequested(SheetCatalog.RecordingLibrary, {})
            }
            IconAction {
                objectName: "recentRefresh"
                iconName: "refresh"
                tip: "Refresh calls"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: recent.dialer.refreshCalls()
            }
        }
    }
    PbxListCard {
        objectName: "recentList"
        visible: recentRows.count > 0
        width: parent.width
        border.width: 1
        border.color: recent.palette.border
        Repeater {
            id: recentRows
            model: recent.dialer.recentCalls
            delegate: CallRow {
                objectName: "recentRow"
                onCallRequested: function (number, label) { recent.dialer.callNumber(number, label); }
                onOpenRequested: function (number, callId) {
                    recent.sheetRequested(SheetCatalog.CrmCaller, { number: number, callUuid: callId });
                }
            }
        }
    }
    EmptyNote {
        objectName: "recentEmpty"
        visible: recentRows.count === 0
        width: parent.width
        iconName: "phone"
        title: recent.dialer.missedOnly ? "No missed calls" : "No calls yet"
        message: recent.dialer.missedOnly ? "You haven't missed any calls." : "Calls you make and receive show up here."
    }
}
