pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The companies a super administrator creates a record for, one chip each (the list model
// of `TenantBilling` a form's state holds); the chosen one is marked. A tap on any chip,
// the marked one too, tells its company's id. No companies: nothing shows.
Flow {
    id: chips
    required property RecordListModel companies
    required property string selected
    signal picked(string tenantId)

    width: parent ? parent.width : implicitWidth
    spacing: 8
    bottomPadding: chips.companies.count > 0 ? 12 : 0
    visible: chips.companies.count > 0

    Repeater {
        model: chips.companies
        delegate: ChoiceChip {
            id: chip
            required property tenantBilling record
            required property string companyName
            objectName: "tenantChip_" + chip.record.id
            text: chip.companyName
            checked: chip.record.id === chips.selected
            // The state decides; the chip shows what it holds.
            checkable: false
            onClicked: chips.picked(chip.record.id)
        }
    }
}
