pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The rows of "Security": App lock, auto-lock, lock now, keep signed in, protection of
// sensitive actions, two-step login, password and signed-in devices.
Item {
    id: rows
    required property QuorvexController controller
    required property SettingsTabState form
    signal twoFactorRequested()
    signal devicesRequested()
    signal changePasswordRequested()

    readonly property var palette: QuorvexTheme.palette
    // The rows laid out, for a divider before each but the first.
    readonly property var shownRows: {
        const out = [];
        for (let i = 0; i < list.children.length; ++i) {
            const child = list.children[i];
            if (child.visible && child.height > 0)
                out.push(child);
        }
        return out;
    }
    width: parent ? parent.width : implicitWidth
    implicitHeight: list.implicitHeight

    Column {
        id: list
        width: rows.width

        SettingsSwitchRow {
            objectName: "appLockRow"
            title: "App lock"
            subtitle: rows.form.appLockSubtitle
            icon: rows.controller.biometricHasFace ? "face" : "fingerprint"
            accent: StatusTone.info
            // Without the platform's check it cannot turn on; one stored as on can still go off.
            enabled: rows.form.appLockAvailable || rows.controller.biometricUnlock
            checked: rows.controller.biometricUnlock
            onToggleRequested: function (on) { rows.form.setBiometricUnlock(on); }
        }
        Column {
            objectName: "autoLockBlock"
            visible: rows.form.appLockAvailable
            width: parent.width
            topPadding: 12
            bottomPadding: 14
            leftPadding: 14
            rightPadding: 14
            spacing: 10
            Text {
                text: "Lock after leaving the app for"
                textFormat: Text.PlainText
                color: rows.palette.textSecondary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Flow {
                width: parent.width - 28
                spacing: 8
                Repeater {
                    model: SettingsRules.autoLockChoices()
                    ChoiceChip {
                        id: chip
                        required property var modelData
                        objectName: "autoLock_" + modelData.minutes
                        text: String(modelData.label)
                        checkable: false
                        checked: rows.controller.autoLockMinutes === chip.modelData.minutes
                        accent: StatusTone.info
                        onClicked: rows.controller.setAutoLockMinutes(chip.modelData.minutes)
                    }
                }
            }
        }
        PbxRow {
            objectName: "lockNowRow"
            // Only where it can be unlocked again.
            visible: rows.controller.biometricUnlock && rows.form.appLockAvailable
            title: "Lock Quorvex now"
            subtitle: "Ask to unlock straight away"
            icon: "lock"
            accent: StatusTone.info
            tapAction: function () { rows.controller.lockAppNow(); }
        }
        SettingsSwitchRow {
            objectName: "keepSignedInRow"
            title: "Keep me signed in"
            subtitle: "Stay signed in after closing the app"
            icon: "person"
            accent: StatusTone.info
            checked: rows.controller.keepSignedIn
            onToggleRequested: function (on) { rows.form.setKeepSignedIn(on); }
        }
        SettingsSwitchRow {
            objectName: "sensitiveActionsRow"
            title: "Protect sensitive actions"
            subtitle: "Unlock before billing or account changes"
            icon: "shield_check"
            accent: StatusTone.info
            checked: rows.controller.biometricSensitiveActions
            onToggleRequested: function (on) { rows.controller.setBiometricSensitiveActions(on); }
        }
        PbxRow {
            objectName: "twoFactorRow"
            title: "Two-step login"
            subtitle: rows.form.twoFactorSubtitle
            icon: "shield"
            accent: StatusTone.info
            tapAction: function () { rows.twoFactorRequested(); }
        }
        PbxRow {
            objectName: "changePasswordRow"
            title: "Change password"
            subtitle: "Choose a new one"
            icon: "key"
            accent: StatusTone.info
            tapAction: function () { rows.changePasswordRequested(); }
        }
        PbxRow {
            objectName: "devicesRow"
            title: "Signed-in devices"
            subtitle: "See them and sign them out"
            icon: "devices"
            accent: StatusTone.info
            tapAction: function () { rows.devicesRequested(); }
        }
    }

    Repeater {
        model: Math.max(0, rows.shownRows.length - 1)
        Rectangle {
            required property int index
            readonly property Item below: rows.shownRows[index + 1] || null
            objectName: "securityDivider"
            y: below ? below.y : 0
            width: rows.width
            height: 1
            color: rows.palette.border
        }
    }
}
