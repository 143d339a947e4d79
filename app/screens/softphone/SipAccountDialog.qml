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
    // Side by side where both labels fit, one under the other on a narrow window.
    Grid {
        id: pair
        width: parent.width
        columns: width < 400 ? 1 : 2
        columnSpacing: 10
        rowSpacing: 12
        readonly property real cell: pair.columns === 1 ? pair.width : (pair.width - 10) / 2
        LabeledTextField {
            id: usernameField
            objectName: "sipUsername"
            width: pair.cell
            label: "SIP Username / Ext *"
            placeholder: "1005"
            text: dialog.editing ? dialog.profile.extensionNumber : ""
        }
        LabeledTextField {
            id: displayNameField
            objectName: "sipDisplayName"
            width: pair.cell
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
            anchors.verticalCenter: parent.verticalCenter
            objectName: "sipAccountCancel"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            anchors.verticalCenter: parent.verticalCenter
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
