pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The encryption in force, the background wake-up paths with their check, group-meeting
// escalation and, for signalling, relay-only media, the DTMF mode and the registration expiry.
Column {
    id: tab
    objectName: "softphoneSecurityTab"
    required property SoftphoneSettingsSheetState form
    signal agoraConfigRequested()
    readonly property var palette: QuorvexTheme.palette

    spacing: 12

    InfoBox {
        objectName: "encryptionBox"
        title: "Active Quorvex Encryption Stack"
        icon: "lock"
        tone: StatusTone.good
        text: tab.form.encryptionText
    }

    InfoBox {
        objectName: "wakeupBox"
        title: "Background Socket & Push Wakeup"
        icon: "notifications"
        tone: StatusTone.outbound
        fill: tab.palette.subtleFill
        outline: tab.palette.border
        text: tab.form.wakeupText
        OutlinedButton {
            objectName: "verifyHeartbeat"
            text: "Verify Socket & Push Wakeup"
            iconName: "network_check"
            onClicked: tab.form.verifyHeartbeat()
        }
    }

    SettingSwitch {
        objectName: "agoraFallbackSwitch"
        title: "Agora 3+ Group Video Escalation"
        subtitle: tab.form.agoraSubtitle
        value: tab.form.settings.agoraFallbackEnabled
        onToggledTo: function (on) { tab.form.writeSetting("agoraFallbackEnabled", on); }
    }
    OutlinedButton {
        objectName: "configureAgora"
        visible: tab.form.isAdmin
        text: "Configure Agora App ID & Certificate"
        iconName: "key"
        onClicked: tab.agoraConfigRequested()
    }

    SettingSwitch {
        objectName: "turnRelaySwitch"
        title: "TURN Relay Privacy Mode (Hide IP)"
        subtitle: "Forces ICE media through TURN relay — useful behind strict corporate VPN/NAT"
        value: tab.form.settings.turnRelayOnly
        onToggledTo: function (on) { tab.form.writeSetting("turnRelayOnly", on); }
    }

    SettingsSectionTitle { text: "DTMF Signaling Mode" }
    SettingChips {
        objectName: "dtmfChip"
        width: parent.width
        choices: [{ value: "rfc2833", label: "RFC 2833 (RTP In-Band)" }, { value: "info", label: "SIP INFO (Out-of-Band)" }]
        current: tab.form.settings.dtmfMode
        onChosen: function (value) { tab.form.writeSetting("dtmfMode", value); }
    }

    SettingsSectionTitle { text: "SIP Registration Expiry (Keepalive Refresh)" }
    SettingChips {
        objectName: "expiryChip"
        width: parent.width
        choices: tab.form.expiryChoices
        current: tab.form.settings.registerExpiresSec
        onChosen: function (value) { tab.form.writeSetting("registerExpiresSec", value); }
    }
}
