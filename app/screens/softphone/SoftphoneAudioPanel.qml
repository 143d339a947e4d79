pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// Codec preference, the voice processing switches, the audio output and auto-answer; each
// control writes its one field straight to the controller.
Column {
    id: tab
    objectName: "softphoneAudioTab"
    required property SoftphoneSettingsSheetState form
    readonly property var palette: QuorvexTheme.palette

    spacing: 10
    Component.onCompleted: tab.form.loadOutputs()

    SettingsSectionTitle { text: "Preferred Audio Codec Priority" }
    SettingChips {
        objectName: "codecChip"
        width: parent.width
        choices: tab.form.codecChoices
        current: tab.form.settings.preferredCodec
        accent: StatusTone.info
        onChosen: function (value) { tab.form.writeSetting("preferredCodec", value); }
    }

    SettingsSectionTitle { text: "WebRTC DSP Voice Processing" }
    SettingSwitch {
        objectName: "echoCancellationSwitch"
        title: "Acoustic Echo Cancellation (AEC)"
        subtitle: "Prevents speaker feedback & room echo"
        value: tab.form.settings.echoCancellation
        onToggledTo: function (on) { tab.form.writeSetting("echoCancellation", on); }
    }
    SettingSwitch {
        objectName: "noiseSuppressionSwitch"
        title: "Noise Suppression (NS)"
        subtitle: "Reduces fan, traffic & office background noise"
        value: tab.form.settings.noiseSuppression
        onToggledTo: function (on) { tab.form.writeSetting("noiseSuppression", on); }
    }
    SettingSwitch {
        objectName: "autoGainControlSwitch"
        title: "Auto Gain Control (AGC)"
        subtitle: "Balances quiet vs loud microphone levels"
        value: tab.form.settings.autoGainControl
        onToggledTo: function (on) { tab.form.writeSetting("autoGainControl", on); }
    }

    SettingsSectionTitle {
        text: "Audio Output"
        visible: tab.form.outputs.length > 0
    }
    SettingChips {
        objectName: "outputChip"
        visible: tab.form.outputs.length > 0
        width: parent.width
        choices: tab.form.outputs
        current: tab.form.outputValue
        onChosen: function (value) { tab.form.selectOutput(value); }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: tab.palette.border
    }

    SettingSwitch {
        objectName: "autoAnswerSwitch"
        title: "Auto-Answer / Intercom Mode"
        subtitle: "Automatically answers incoming SIP calls when DND is off"
        value: tab.form.settings.autoAnswerEnabled
        onToggledTo: function (on) { tab.form.writeSetting("autoAnswerEnabled", on); }
    }
    SettingChips {
        objectName: "autoAnswerDelayChip"
        visible: tab.form.settings.autoAnswerEnabled
        width: parent.width
        choices: tab.form.delayChoices
        current: tab.form.settings.autoAnswerDelaySec
        onChosen: function (value) { tab.form.writeSetting("autoAnswerDelaySec", value); }
    }
}
