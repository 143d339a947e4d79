pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quorvex

// Copies what `value()` gives at the moment of the press and shows "Copied" for two seconds.
// A `deferred` button only asks (`copyRequested`): its owner copies, after a check of its
// own (a secret behind the local check of sensitive actions), and calls `showCopied()`.
Item {
    id: copy
    property var value: function () { return ""; }
    property string tooltip: "Copy"
    property string label: ""
    property bool copied: false
    property bool deferred: false
    signal copyRequested()

    function press() {
        if (copy.deferred) {
            copy.copyRequested();
            return;
        }
        const text = String(copy.value() ?? "");
        if (!UiKit.copyText(text))
            return;
        copy.showCopied();
    }
    function showCopied() {
        copy.copied = true;
        reset.restart();
    }

    implicitWidth: label === "" ? iconButton.implicitWidth : labelButton.implicitWidth
    implicitHeight: label === "" ? iconButton.implicitHeight : labelButton.implicitHeight

    Timer {
        id: reset
        objectName: "copyResetTimer"
        interval: UiTiming.copyConfirmation
        onTriggered: copy.copied = false
    }

    TextButton {
        id: iconButton
        objectName: "copyButton"
        visible: copy.label === ""
        leftPadding: 8
        rightPadding: 8
        iconName: copy.copied ? "check" : "copy"
        foreground: copy.copied ? StatusTone.good : QuorvexTheme.palette.textSecondary
        Accessible.name: copy.copied ? "Copied" : copy.tooltip
        ToolTip.visible: hovered
        ToolTip.delay: QuorvexTheme.current.tooltipDelay
        ToolTip.text: copy.copied ? "Copied" : copy.tooltip
        onClicked: copy.press()
    }

    OutlinedButton {
        id: labelButton
        objectName: "copyLabelButton"
        visible: copy.label !== ""
        topPadding: 13
        bottomPadding: 13
        text: copy.copied ? "Copied" : copy.label
        iconName: copy.copied ? "check" : "copy"
        iconColor: copy.copied ? StatusTone.good : QuorvexTheme.palette.textSecondary
        onClicked: copy.press()
    }
}
