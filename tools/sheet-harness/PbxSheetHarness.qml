pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorvex

// The extensions, phone menus, ring groups, queues and phone numbers of the signed-in company,
// each opening its sheet through `PbxSheets` as the PBX hub will; the "New ..." rows open the
// create forms, and the last card the quick-create sheets and the conference rooms.
ApplicationWindow {
    id: window
    required property QuorvexController controller
    required property RecordListModel extensions
    required property RecordListModel menus
    required property RecordListModel ringGroups
    required property RecordListModel queues
    required property RecordListModel numbers
    required property RecordListModel conferences

    width: 760
    height: 860
    visible: true
    title: "Quorvex administration sheets"
    color: QuorvexTheme.palette.background

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 20
            y: 20
            width: page.width - 40
            spacing: 12

            Text {
                text: "Administration sheets"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.text
                font.pixelSize: 22
                font.weight: Font.ExtraBold
            }
            Text {
                width: parent.width
                text: window.controller.user ? "Signed in as " + window.controller.user.email : "Not signed in"
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New extension"
                    subtitle: "For a person or a desk phone"
                    icon: "person_add"
                    accent: StatusTone.info
                    tapAction: function () { PbxSheets.showExtensionFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.extensions
                    delegate: PbxRow {
                        id: row
                        required property pbxExtension record
                        required property string extensionNumber
                        required property string callerIdName
                        title: row.callerIdName
                        subtitle: "Extension " + row.extensionNumber + (row.record.status === "suspended" ? " · switched off" : "")
                        badgeText: row.extensionNumber
                        accent: StatusTone.info
                        tapAction: function () { PbxSheets.showExtensionFormSheet(page, window.controller, row.record); }
                    }
                }
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New phone menu"
                    subtitle: "Callers press a key to choose where to go"
                    icon: "dialpad"
                    accent: StatusTone.accent
                    tapAction: function () { PbxSheets.showIvrFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.menus
                    delegate: PbxRow {
                        id: menuRow
                        required property pbxIvr record
                        required property string name
                        title: menuRow.name
                        subtitle: menuRow.record.keys.length + " keys · " + menuRow.record.greetingAudioPath
                        icon: "dialpad"
                        accent: StatusTone.accent
                        tapAction: function () { PbxSheets.showIvrFormSheet(page, window.controller, menuRow.record); }
                    }
                }
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New ring group"
                    subtitle: "One number that rings several people"
                    icon: "groups"
                    accent: StatusTone.good
                    tapAction: function () { PbxSheets.showRingGroupFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.ringGroups
                    delegate: PbxRow {
                        id: groupRow
                        required property pbxRingGroup record
                        required property string name
                        required property string groupExtension
                        title: groupRow.name
                        subtitle: "Group " + groupRow.groupExtension + " · " + groupRow.record.members.length + " people"
                        badgeText: groupRow.groupExtension
                        accent: StatusTone.good
                        tapAction: function () { PbxSheets.showRingGroupFormSheet(page, window.controller, groupRow.record); }
                    }
                }
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New queue"
                    subtitle: "Callers wait in line until someone is free"
                    icon: "headset_agent"
                    accent: StatusTone.warning
                    tapAction: function () { PbxSheets.showQueueFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.queues
                    delegate: PbxRow {
                        id: queueRow
                        required property pbxQueue record
                        required property string name
                        required property string queueExtension
                        title: queueRow.name
                        subtitle: "Queue " + queueRow.queueExtension + " · " + queueRow.record.agents.length + " agents"
                        badgeText: queueRow.queueExtension
                        accent: StatusTone.warning
                        tapAction: function () { PbxSheets.showQueueFormSheet(page, window.controller, queueRow.record); }
                    }
                }
            }

            PbxListCard {
                width: parent.width
                PbxRow {
                    title: "New phone number"
                    subtitle: "A number people can call you on"
                    icon: "phone"
                    accent: StatusTone.outbound
                    tapAction: function () { PbxSheets.showDidFormSheet(page, window.controller); }
                }
                Repeater {
                    model: window.numbers
                    delegate: PbxRow {
                        id: numberRow
                        required property pbxDid record
                        required property string phoneNumber
                        title: numberRow.phoneNumber
                        subtitle: numberRow.record.routingType + " · " + numberRow.record.routingTargetLabel
                        icon: "phone"
                        accent: StatusTone.outbound
                        tapAction: function () { PbxSheets.showDidFormSheet(page, window.controller, numberRow.record); }
                    }
                }
            }

            QuickSheetsCard {
                width: parent.width
                controller: window.controller
                conferences: window.conferences
                sheetHost: page
            }
        }
    }
}
