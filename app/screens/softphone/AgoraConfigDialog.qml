pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The administrators' group-meeting set-up: App ID, certificate (never shown; blank keeps
// the stored one) and whether group calls escalate. The controller trims what is typed.
SoftphoneDialog {
    id: dialog
    objectName: "agoraConfigDialog"
    required property SoftphoneSettingsSheetState form
    required property QuorvexController controller

    heading: "Agora 3+ Group Meeting Setup"

    Text {
        width: parent.width
        text: "1-on-1 video/voice stays 100% Free on Quorvex P2P (+1 consult max). 3+ group rooms escalate to Agora."
        textFormat: Text.PlainText
        color: dialog.palette.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    LabeledTextField {
        id: appIdField
        objectName: "agoraAppId"
        width: parent.width
        label: "Agora App ID (32-char hex)"
        placeholder: "e.g. a1b2c3d4..."
        // Taken once, at opening.
        Component.onCompleted: appIdField.text = dialog.controller.ai.agoraAppId
    }
    LabeledTextField {
        id: certificateField
        objectName: "agoraCertificate"
        width: parent.width
        label: dialog.controller.ai.agoraHasCertificate ? "Primary Certificate (leave blank to keep)" : "Primary Certificate"
        secret: true
        inputHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
    }
    SettingSwitch {
        id: enabledSwitch
        objectName: "agoraEnabledSwitch"
        title: "Enable Agora Group Escalation"
        onToggledTo: function (on) { enabledSwitch.value = on; }
        Component.onCompleted: enabledSwitch.value = dialog.controller.ai.agoraEnabled
    }

    actions: [
        TextButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "agoraCancel"
            text: "Cancel"
            onClicked: dialog.close()
        },
        FilledButton {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "agoraSave"
            text: "Save"
            onClicked: {
                dialog.form.saveAgoraConfig(certificateField.text, appIdField.text, enabledSwitch.value);
                dialog.close();
            }
        }
    ]
}
