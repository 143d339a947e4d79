pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The companies a super administrator creates a record for, one chip each (the companies
// the form's state holds), shown while the form offers them; the form's company is
// marked. A tap on any chip, the marked one too, gives the form that company.
Flow {
    id: chips
    required property PbxFormState form

    width: parent ? parent.width : implicitWidth
    spacing: 8
    bottomPadding: chips.form.tenants.count > 0 ? 12 : 0
    visible: chips.form.showsTenantChips && chips.form.tenants.count > 0

    Repeater {
        model: chips.form.tenants
        delegate: ChoiceChip {
            id: chip
            required property tenantBilling record
            required property string companyName
            objectName: "tenantChip_" + chip.record.id
            text: chip.companyName
            checked: chip.record.id === chips.form.tenant
            // The state decides; the chip shows what it holds.
            checkable: false
            onClicked: chips.form.tenant = chip.record.id
        }
    }
}
