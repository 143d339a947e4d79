pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The quick-create sheets of the phone system as the PBX hub and the More page will open
// them through `PbxSheets` (each row only for the roles that may use it), and the company's
// conference rooms, each opening its edit sheet.
PbxListCard {
    id: card
    required property QuorvexController controller
    required property RecordListModel conferences
    // Where the sheets open and their notices show.
    required property Item sheetHost

    readonly property string role: card.controller.user ? card.controller.user.role : ""
    readonly property bool superAdmin: card.role === "super_admin"

    PbxRow {
        visible: card.superAdmin || card.role === "reseller_admin"
        title: "New company"
        subtitle: "A tenant with its SIP domain, wallet and limits"
        icon: "business"
        accent: StatusTone.info
        tapAction: function () { PbxSheets.showCreateTenantSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        title: "Block a number"
        subtitle: "Calls in, out or both"
        icon: "do_not_disturb"
        accent: StatusTone.critical
        tapAction: function () { PbxSheets.showBlacklistFormSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        visible: card.superAdmin
        title: "New SIP trunk"
        subtitle: "A carrier gateway of the platform"
        icon: "sync"
        accent: StatusTone.outbound
        tapAction: function () { PbxSheets.showCarrierTrunkFormSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        title: "New outbound route"
        subtitle: "A dial prefix and the trunks it goes out on"
        icon: "call_made"
        accent: StatusTone.outbound
        tapAction: function () { PbxSheets.showCreateOutboundRouteSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        title: "New opening hours"
        subtitle: "Where calls go while open and while closed"
        icon: "timer"
        accent: StatusTone.warning
        tapAction: function () { PbxSheets.showTimeConditionFormSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        title: "New recording"
        subtitle: "A greeting, an announcement or hold music"
        icon: "library_music"
        accent: StatusTone.good
        tapAction: function () { PbxSheets.showRecordingFormSheet(card.sheetHost, card.controller); }
    }
    PbxRow {
        title: "New conference room"
        subtitle: "A bridge with member and moderator PINs"
        icon: "hub"
        accent: StatusTone.accent
        tapAction: function () { PbxSheets.showConferenceFormSheet(card.sheetHost, card.controller); }
    }
    Repeater {
        model: card.conferences
        delegate: PbxRow {
            id: roomRow
            required property pbxConference record
            required property string name
            required property string roomNumber
            title: roomRow.name
            subtitle: "Room " + roomRow.roomNumber + (roomRow.record.status === "inactive" ? " · inactive" : "")
            badgeText: roomRow.roomNumber
            icon: "groups"
            accent: StatusTone.accent
            tapAction: function () { PbxSheets.showConferenceFormSheet(card.sheetHost, card.controller, roomRow.record); }
        }
    }
}
