pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The call-handling sheet: do not disturb, call waiting and the three forwarding targets of
// the own extension, edited as a private copy and saved at once.
BottomSheet {
    id: sheet
    objectName: "callForwardingSheet"
    required property QuorvexController controller
    readonly property alias form: form

    // Room left for the scrolling part: the window's height less the sheet's own frame.
    readonly property real scrollRoom: (parent ? parent.height * 0.92 : 600) - 48

    CallForwardingSheetState {
        id: form
        controller: sheet.controller
        onCloseRequested: sheet.close()
    }

    Flickable {
        id: scroller
        objectName: "callForwardingScroll"
        width: parent.width
        height: Math.min(column.implicitHeight, sheet.scrollRoom)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            width: scroller.width
            spacing: 0
            // Grows with the on-screen keyboard, so the fields stay visible.
            bottomPadding: 8 + Qt.inputMethod.keyboardRectangle.height

            SheetHeader {
                title: "Call handling"
                subtitle: form.subtitle
            }
            Item { width: 1; height: 12 }

            SwitchRow {
                objectName: "dndSwitch"
                width: parent.width
                title: "Do Not Disturb"
                subtitle: "Send callers to voicemail"
                accent: StatusTone.critical
                checked: form.dndEnabled
                onToggled: form.dndEnabled = checked
            }
            SwitchRow {
                objectName: "callWaitingSwitch"
                width: parent.width
                title: "Call waiting"
                subtitle: "Ring me for a second call while I am on one"
                checked: form.callWaiting
                onToggled: form.callWaiting = checked
            }

            Column {
                x: 20
                width: parent.width - 40
                topPadding: 12
                spacing: 14

                LabeledTextField {
                    objectName: "forwardAll"
                    width: parent.width
                    label: "Forward all calls to"
                    placeholder: "Extension or +number"
                    leadingIcon: "phone_forwarded"
                    inputHints: Qt.ImhDialableCharactersOnly
                    text: form.forwardTo
                    errorText: form.forwardToError
                    onTextChanged: form.forwardTo = text
                    onAccepted: form.save()
                }
                LabeledTextField {
                    objectName: "forwardBusy"
                    width: parent.width
                    label: "Forward when busy"
                    placeholder: "Extension or +number"
                    leadingIcon: "phone_locked"
                    inputHints: Qt.ImhDialableCharactersOnly
                    text: form.forwardBusy
                    errorText: form.forwardBusyError
                    onTextChanged: form.forwardBusy = text
                    onAccepted: form.save()
                }
                LabeledTextField {
                    objectName: "forwardNoAnswer"
                    width: parent.width
                    label: "Forward when not answered"
                    placeholder: "Extension or +number"
                    leadingIcon: "phone_missed"
                    inputHints: Qt.ImhDialableCharactersOnly
                    text: form.forwardNoAnswer
                    errorText: form.forwardNoAnswerError
                    onTextChanged: form.forwardNoAnswer = text
                    onAccepted: form.save()
                }

                Text {
                    objectName: "callForwardingError"
                    // Spoken as it appears.
                    Accessible.role: Accessible.Notification
                    Accessible.name: text
                    visible: form.error !== ""
                    width: parent.width
                    text: form.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: StatusTone.critical
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }

                FilledButton {
                    objectName: "callForwardingSave"
                    width: parent.width
                    text: form.saveLabel
                    enabled: form.canSave
                    onClicked: form.save()
                }
            }
        }
    }
}
