pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// "New Quorvex Contact": saves a CRM contact; the primary phone starts as the dialled number.
B.Dialog {
    id: dialog
    objectName: "addContactDialog"
    required property DialerTabState dialer
    readonly property var palette: QuorvexTheme.palette

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 468) - 24)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 48 : implicitHeight)
    padding: 20
    onOpened: dialog.dialer.contactDialogOpened()
    onClosed: dialog.dialer.contactDialogClosed()
    Component.onCompleted: primaryPhone.text = dialog.dialer.dialed

    Connections {
        target: dialog.dialer
        function onContactDialogFinished() { dialog.close(); }
    }

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        topPadding: 20
        leftPadding: 20
        text: "New Quorvex Contact"
        textFormat: Text.PlainText
        color: dialog.palette.text
        font.pixelSize: 18
        font.weight: Font.ExtraBold
    }

    contentItem: Flickable {
        implicitHeight: form.height
        contentHeight: form.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: form
            width: parent.width
            spacing: 10
            ContactField { id: fullName; objectName: "contactName"; width: parent.width; label: "Full Name *"; iconName: "person" }
            ContactField { id: primaryPhone; objectName: "contactPhone"; width: parent.width; label: "Primary Phone *"; iconName: "phone"; inputHints: Qt.ImhDialableCharactersOnly }
            ContactField { id: secondaryPhone; objectName: "contactSecondaryPhone"; width: parent.width; label: "Secondary Phone"; inputHints: Qt.ImhDialableCharactersOnly }
            ContactField { id: email; objectName: "contactEmail"; width: parent.width; label: "Email Address"; inputHints: Qt.ImhEmailCharactersOnly }
            Row {
                width: parent.width
                spacing: 10
                ContactField { id: company; objectName: "contactCompany"; width: (parent.width - 10) / 2; label: "Company" }
                ContactField { id: jobTitle; objectName: "contactTitle"; width: (parent.width - 10) / 2; label: "Title" }
            }
            ContactField { id: street; objectName: "contactAddress"; width: parent.width; label: "Street Address"; iconName: "business" }
            Row {
                width: parent.width
                spacing: 10
                ContactField { id: city; objectName: "contactCity"; width: parent.width - 140; label: "City / Country" }
                Column {
                    width: 130
                    spacing: 4
                    Text { text: "Tier"; textFormat: Text.PlainText; color: dialog.palette.textSecondary; font.pixelSize: 12; font.weight: Font.DemiBold }
                    B.ComboBox {
                        id: tier
                        objectName: "contactTier"
                        width: 130
                        height: 42
                        model: ["Standard", "VIP", "Enterprise"]
                        Accessible.name: "Tier"
                    }
                }
            }
            Text {
                objectName: "contactError"
                // Spoken as it appears.
                Accessible.role: Accessible.Notification
                Accessible.name: text
                visible: dialog.dialer.contactError !== ""
                width: parent.width
                text: dialog.dialer.contactError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: StatusTone.critical
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 8
        FilledButton {
            objectName: "contactSave"
            text: "Save Contact"
            iconName: "save"
            enabled: !dialog.dialer.contactSaving
            onClicked: dialog.dialer.saveContact({
                name: fullName.text, phone: primaryPhone.text, secondaryPhone: secondaryPhone.text,
                email: email.text, company: company.text, title: jobTitle.text,
                address: street.text, city: city.text, tier: tier.currentText
            })
        }
        TextButton {
            objectName: "contactCancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
    }
}
