pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The extension sheet: a new extension, or the edited one's name, caller ID, sign-in
// secrets, call recording, forwarding and switches, with its delete. Opened by
// `SheetCatalog.ExtensionForm`; the sign-in details open over it.
FormSheet {
    id: sheet
    objectName: "extensionFormSheet"
    // The form's state; it outlives the fields, which read it until they go.
    readonly property ExtensionFormSheetState form: ExtensionFormSheetState {
        controller: sheet.controller
        existing: sheet.existing
        onPasswordCopied: passwordCopy.showCopied()
    }
    formState: sheet.form

    TenantPickerChips {
        objectName: "extensionTenantChips"
        form: sheet.form
    }

    FormGroup {
        title: "Details"
        LabeledTextField {
            objectName: "ext_name"
            width: parent.width
            label: "Name"
            leadingIcon: "person"
            text: sheet.form.name
            onTextChanged: sheet.form.name = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "extensionNumber"
            visible: !sheet.form.editing
            width: parent.width
            label: "Extension number"
            leadingIcon: "dialpad"
            inputHints: Qt.ImhDigitsOnly
            text: sheet.form.number
            onTextChanged: sheet.form.number = text
            onAccepted: sheet.form.save()
        }
        LabeledTextField {
            objectName: "extensionCallerId"
            width: parent.width
            label: "Outgoing caller ID"
            leadingIcon: "phone"
            helpText: "The number people see when this extension calls"
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.callerId
            onTextChanged: sheet.form.callerId = text
            onAccepted: sheet.form.save()
        }
    }

    FormGroup {
        title: "Sign-in"
        Row {
            width: parent.width
            spacing: 2
            LabeledTextField {
                id: passwordField
                objectName: "ext_password"
                width: parent.width - passwordButtons.width - parent.spacing
                label: "Phone password"
                leadingIcon: "key"
                secret: !sheet.form.passwordShown
                keptBack: sheet.form.passwordKeptBack
                inputHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                helpText: sheet.form.passwordHelp
                text: sheet.form.password
                onTextChanged: sheet.form.password = text
                onAccepted: sheet.form.save()
            }
            Row {
                id: passwordButtons
                y: 8
                height: 50
                TextButton {
                    objectName: "extensionPasswordShow"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: sheet.form.passwordShown ? "eye_off" : "eye"
                    foreground: QuorvexTheme.palette.textSecondary
                    enabled: !sheet.form.checking
                    Accessible.name: sheet.form.passwordShown ? "Hide password" : "Show password"
                    ThemedToolTip {
                        visible: parent.hovered
                        text: sheet.form.passwordShown ? "Hide password" : "Show password"
                    }
                    onClicked: sheet.form.togglePasswordShown()
                }
                CopyButton {
                    id: passwordCopy
                    objectName: "extensionPasswordCopy"
                    anchors.verticalCenter: parent.verticalCenter
                    tooltip: "Copy password"
                    deferred: true
                    onCopyRequested: sheet.form.copyPassword()
                }
                TextButton {
                    objectName: "extensionPasswordNew"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "refresh"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: "Make a new password"
                    ThemedToolTip {
                        visible: parent.hovered
                        text: "Make a new password"
                    }
                    onClicked: sheet.form.makeNewPassword()
                }
            }
        }
        Row {
            width: parent.width
            spacing: 2
            LabeledTextField {
                objectName: "extensionPin"
                width: parent.width - pinCopy.width - parent.spacing
                label: "Voicemail PIN"
                leadingIcon: "voicemail"
                inputHints: Qt.ImhDigitsOnly
                helpText: sheet.form.pinHelp
                text: sheet.form.pin
                onTextChanged: sheet.form.pin = text
                onAccepted: sheet.form.save()
            }
            CopyButton {
                id: pinCopy
                objectName: "extensionPinCopy"
                y: 8 + (50 - height) / 2
                tooltip: "Copy PIN"
                value: function () { return sheet.form.pin; }
            }
        }
        OutlinedButton {
            objectName: "extensionSignInDetails"
            visible: sheet.form.editing
            text: "Sign-in details for a desk phone"
            iconName: "qr_code"
            onClicked: Sheets.open(SheetCatalog.ExtensionCredentials, sheet.contentItem,
                                   { controller: sheet.controller, extension: sheet.form.existing })
        }
    }

    FormGroup {
        title: "Calls"
        FormDropdown {
            objectName: "extensionRecording"
            width: parent.width
            label: "Record calls"
            items: sheet.form.recordingItems
            value: sheet.form.recordingPolicy
            onPicked: function (value) { sheet.form.recordingPolicy = value; }
        }
        LabeledTextField {
            objectName: "extensionForward"
            width: parent.width
            label: "Forward all calls to"
            leadingIcon: "phone_forwarded"
            helpText: "An extension or phone number. Blank means off."
            inputHints: Qt.ImhDialableCharactersOnly
            text: sheet.form.forwardTo
            onTextChanged: sheet.form.forwardTo = text
            onAccepted: sheet.form.save()
        }
        SwitchRow {
            objectName: "extensionDnd"
            visible: sheet.form.editing
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Do not disturb"
            accent: StatusTone.critical
            checkable: false
            checked: sheet.form.dnd
            onClicked: sheet.form.dnd = !sheet.form.dnd
        }
    }

    FormExpander {
        objectName: "extensionAdvanced"
        visible: sheet.form.editing
        title: "Advanced"
        SwitchRow {
            objectName: "extensionActive"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Extension is active"
            subtitle: "Turn off to stop it making or taking calls"
            checkable: false
            checked: sheet.form.active
            onClicked: sheet.form.active = !sheet.form.active
        }
        SwitchRow {
            objectName: "extensionAppAndBrowser"
            width: parent.width
            leftPadding: 0
            rightPadding: 0
            title: "Allow the app and browser"
            checkable: false
            checked: sheet.form.appAndBrowser
            onClicked: sheet.form.appAndBrowser = !sheet.form.appAndBrowser
        }
    }

    FormDeleteButton {
        objectName: "extensionDelete"
        visible: sheet.form.editing
        label: "Delete extension"
        what: sheet.form.deleteWhat
        busy: sheet.form.saving
        onConfirmed: sheet.form.deleteConfirmed()
    }
}
