pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quorvex

// The main window of the program: title, themes, and the root.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    required property QuorvexController controller

    width: 1180
    height: 780
    minimumWidth: 720
    minimumHeight: 560
    visible: true
    title: "Quorvex"
    // The one locale of the frame: the toolkit's own texts stay in US English.
    locale: Qt.locale("en_US")

    readonly property var theme: QuorvexTheme.current
    color: theme.pageBackground
    Behavior on color { ColorAnimation { duration: QuorvexTheme.changeDuration } }

    palette.window: theme.pageBackground
    palette.windowText: theme.onSurface
    palette.base: theme.fieldFill
    palette.text: theme.onSurface
    palette.button: theme.surface
    palette.buttonText: theme.onSurface
    palette.highlight: theme.primary
    palette.highlightedText: theme.onPrimary
    palette.toolTipBase: theme.tooltipBackground
    palette.toolTipText: theme.tooltipText
    palette.placeholderText: QuorvexTheme.palette.textMuted
    palette.mid: theme.outline
    palette.dark: theme.progress

    QuorvexApp {
        anchors.fill: parent
        controller: window.controller
    }
}
