pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// "Queue SLA Breach Threshold": the wait in seconds after which a queued caller counts as
// a breach. Save hands the field's text to the page (which reads and clamps it); Cancel,
// Escape and a press outside close it with nothing.
B.Dialog {
    id: dialog
    objectName: "slaThresholdDialog"
    required property int threshold
    signal saved(string text)
    readonly property var palette: QuorvexTheme.palette

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 424) - 24)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: field.input.forceActiveFocus()
    Component.onCompleted: field.text = String(dialog.threshold)

    function save() {
        const text = field.text;
        dialog.close();
        dialog.saved(text);
    }

    background: Rectangle {
        radius: QuorvexTheme.current.dialogRadius
        color: QuorvexTheme.current.dialogBackground
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    header: Text {
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
        text: "Queue SLA Breach Threshold"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: dialog.palette.text
        font.pixelSize: 18
        font.weight: Font.ExtraBold
    }

    contentItem: LabeledTextField {
        id: field
        objectName: "slaThresholdField"
        label: "Wait threshold (seconds, 10\u20131800)"
        placeholder: "60"
        inputHints: Qt.ImhDigitsOnly
        onAccepted: dialog.save()
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 16
        spacing: 8
        FilledButton {
            objectName: "slaThresholdSave"
            text: "Save"
            onClicked: dialog.save()
        }
        TextButton {
            objectName: "slaThresholdCancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
    }
}
