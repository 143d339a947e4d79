pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Adds a SIP account, or edits one of the user's own (`profile`). "Save Profile" closes
// only when the username, domain and URL are filled in; the texts live as long as the dialog.
SoftphoneDialog {
    id: dialog
    objectName: "sipAccountDialog"
    required property SoftphoneSettingsSheetState form
    property var profile: null
    readonly property bool editing: dialog.profile !== null && dialog.profile !== undefined

    heading: dialog.editing ? "Edit " + dialog.profile.label : "Add SIP Account Profile"

    LabeledTextField {
        id: labelField
        objectName: "sipLabel"
        width: parent.width
        label: "Profile Label"
        placeholder: "e.g. Support Desk / UK Branch"
        text: dialog.editing ? dialog.profile.label : ""
    }
    Row {
        width: parent.width
        spacing: 10
        LabeledTextField {
            id: usernameField
            objectName: "sipUsername"
            width: (parent.width - 10) / 2
            label: "SIP Username / Ext *"
            placeholder: "1005"
            text: dialog.editing ? dialog.profile.extensionNumber : ""
        }
        LabeledTextField {
            id: displayNameField
            objectName: "sipDisplayName"
            width: (parent.width - 10) / 2
            label: "Display Name"
            placeholder: "Agent 1005"
            text: dialog.editing ? dialog.profile.displayName : ""
        }
    }
    LabeledTextField {
        id: domainField
        objectName: "sipDomain"
        width: parent.width
        label: "SIP Domain / Registrar *"
        placeholder: dialog.form.defaultDomain
        text: dialog.editing ? dialog.profile.domain : dialog.form.defaultDomain
    }
    LabeledTextField {
        id: wssField
        objectName: "sipWssUrl"
        width: parent.width
        label: "WebSocket / TLS Server URL *"
        placeholder: dialog.form.defaultWssUrl
        text: dialog.editing ? dialog.profile.wssUrl : dialog.form.defaultWssUrl
        inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
    }
    LabeledTextField {
        id: passwordField
        objectName: "sipPassword"
        width: parent.width
        label: "SIP Secret / Password *"
        secret: true
        inputHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
        text: dialog.editing ? dialog.profile.password : ""
    }
    SettingSwitch {
        id: activateSwitch
        objectName: "sipActivateSwitch"
        title: "Register & Activate Immediately"
        value: true
        onToggledTo: function (on) { activateSwitch.value = on; }
    }

    actions: [
        TextButton {
            objectName: "sipAccountCancel"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "sipAccountSave"
            text: "Save Profile"
            onClicked: {
                if (!dialog.form.profileFormComplete(usernameField.text, domainField.text, wssField.text))
                    return;
                dialog.form.saveProfile(dialog.editing ? dialog.profile.id : "", labelField.text, usernameField.text,
                                        displayNameField.text, domainField.text, wssField.text, passwordField.text,
                                        activateSwitch.value);
                dialog.close();
            }
        }
    ]
}
