pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The look of the app: light, dark or the system's, and the language.
Column {
    id: options
    required property QuorvexController controller

    width: parent ? parent.width : implicitWidth
    topPadding: 14
    bottomPadding: 14
    leftPadding: 14
    rightPadding: 14
    spacing: 12

    SegmentedChoice {
        objectName: "themeModeSelector"
        width: options.width - 28
        choices: SettingsRules.themeChoices()
        valueKey: "mode"
        current: options.controller.themeMode
        onChosen: function (value) { options.controller.setThemeMode(value); }
    }
    SegmentedChoice {
        objectName: "appLocaleSelector"
        width: options.width - 28
        choices: SettingsRules.localeChoices()
        valueKey: "code"
        current: options.controller.appLocale
        onChosen: function (value) { options.controller.setAppLocale(value); }
    }
}
