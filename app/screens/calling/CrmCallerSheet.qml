pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// What the CRM knows of one number: contact, company, tier, counters and the latest notes,
// with the contact's details to correct and a call note with its disposition to file
// (attached to the call when opened for one).
BottomSheet {
    id: sheet
    objectName: "crmCallerSheet"
    required property QuorvexController controller
    required property string number
    property string callUuid: ""
    readonly property alias form: form

    readonly property real scrollRoom: (parent ? parent.height * 0.92 : 600) - 48

    CrmCallerSheetState {
        id: form
        controller: sheet.controller
        number: sheet.number
        callUuid: sheet.callUuid
    }
    Component.onCompleted: form.load()

    Flickable {
        id: scroller
        objectName: "crmCallerScroll"
        width: parent.width
        height: Math.min(column.implicitHeight, sheet.scrollRoom)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            x: 18
            width: scroller.width - 36
            topPadding: 4
            // Above the on-screen keyboard.
            bottomPadding: 18 + Qt.inputMethod.keyboardRectangle.height
            spacing: 0

            // Header: avatar, title and number, tier.
            Item {
                width: parent.width
                height: Math.max(44, headerTexts.implicitHeight)
                Rectangle {
                    id: avatar
                    width: 44; height: 44; radius: 22
                    anchors.verticalCenter: parent.verticalCenter
                    color: StatusTone.tint(StatusTone.info, 0.14)
                    QuorvexIcon { anchors.centerIn: parent; name: "contacts"; size: 22; color: StatusTone.info }
                }
                Column {
                    id: headerTexts
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: tierPill.visible ? tierPill.left : closeButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "crmTitle"
                        width: parent.width
                        text: form.title
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pointSize: 16.5 * 0.75
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "crmSubtitle"
                        width: parent.width
                        text: form.subtitle
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pointSize: 12.5 * 0.75
                        elide: Text.ElideRight
                    }
                }
                StatusPill {
                    id: tierPill
                    objectName: "crmTier"
                    visible: form.hasProfile
                    anchors.right: closeButton.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    label: form.tier
                    tone: form.matched ? StatusTone.good : StatusTone.outbound
                }
                TextButton {
                    id: closeButton
                    objectName: "crmClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    rightPadding: 8
                    iconName: "close"
                    foreground: QuorvexTheme.palette.textSecondary
                    Accessible.name: "Close"
                    onClicked: sheet.close()
                    ThemedToolTip { visible: closeButton.hovered; text: "Close" }
                }
            }
            Item { width: 1; height: 12 }

            // While looking up: only the spinner.
            Item {
                objectName: "crmLoading"
                visible: form.loading
                width: parent.width
                height: visible ? 64 : 0
                B.BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: form.loading }
            }

            Column {
                objectName: "crmForm"
                visible: !form.loading
                width: parent.width
                spacing: 0

                Flow {
                    objectName: "crmCounters"
                    visible: form.hasProfile
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: form.counters
                        delegate: StatusPill {
                            id: counter
                            required property string modelData
                            required property int index
                            objectName: "crmCounter"
                            label: counter.modelData
                            tone: [StatusTone.info, StatusTone.good, StatusTone.warning, StatusTone.outbound][counter.index]
                        }
                    }
                }
                Item { width: 1; height: 14 }
                Text {
                    text: "CRM PROFILE & CALL NOTE"
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.textMuted
                    font.pixelSize: 11
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.6
                }
                Item { width: 1; height: 8 }
                Row {
                    width: parent.width
                    spacing: 10
                    LabeledTextField {
                        objectName: "crmNameField"
                        width: (parent.width - 10) / 2
                        label: "Contact Name"
                        text: form.contactName
                        onTextChanged: {
                            form.contactName = text;
                            // Filled by the look-up: show the start of the text, not its end.
                            if (!input.activeFocus)
                                input.cursorPosition = 0;
                        }
                    }
                    LabeledTextField {
                        objectName: "crmCompanyField"
                        width: (parent.width - 10) / 2
                        label: "Company"
                        text: form.company
                        onTextChanged: {
                            form.company = text;
                            // Filled by the look-up: show the start of the text, not its end.
                            if (!input.activeFocus)
                                input.cursorPosition = 0;
                        }
                    }
                }
                Item { width: 1; height: 8 }
                Row {
                    width: parent.width
                    spacing: 10
                    LabeledTextField {
                        objectName: "crmEmailField"
                        width: (parent.width - 10) / 2
                        label: "Email Address"
                        inputHints: Qt.ImhEmailCharactersOnly
                        text: form.email
                        onTextChanged: {
                            form.email = text;
                            // Filled by the look-up: show the start of the text, not its end.
                            if (!input.activeFocus)
                                input.cursorPosition = 0;
                        }
                    }
                    LabeledTextField {
                        objectName: "crmAddressField"
                        width: (parent.width - 10) / 2
                        label: "Street / City Address"
                        text: form.address
                        onTextChanged: {
                            form.address = text;
                            // Filled by the look-up: show the start of the text, not its end.
                            if (!input.activeFocus)
                                input.cursorPosition = 0;
                        }
                    }
                }
                Item { width: 1; height: 10 }
                Flickable {
                    width: parent.width
                    height: chips.implicitHeight
                    contentWidth: chips.implicitWidth
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    Row {
                        id: chips
                        spacing: 6
                        Repeater {
                            model: form.dispositions
                            delegate: ChoiceChip {
                                id: chip
                                required property string modelData
                                objectName: "crmDisposition"
                                text: chip.modelData
                                checked: form.disposition === chip.modelData
                                onClicked: {
                                    form.disposition = chip.modelData;
                                    checked = Qt.binding(function () { return form.disposition === chip.modelData; });
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 8 }
                Text {
                    text: "Call Summary / Note"
                    textFormat: Text.PlainText
                    color: noteArea.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.palette.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    bottomPadding: 4
                }
                Rectangle {
                    width: parent.width
                    height: noteArea.implicitHeight + 12
                    radius: 12
                    color: "transparent"
                    border.width: noteArea.activeFocus ? 1.6 : 1
                    border.color: noteArea.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
                    B.TextArea {
                        id: noteArea
                        objectName: "crmNoteField"
                        anchors.fill: parent
                        anchors.margins: 2
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        placeholderText: "Add outcome, follow-up, or ticket ID..."
                        Accessible.name: "Call Summary / Note"
                        placeholderTextColor: QuorvexTheme.palette.textMuted
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 14
                        // Two to three lines.
                        implicitHeight: Math.min(Math.max(contentHeight, 2 * 20), 3 * 20) + topPadding + bottomPadding
                        background: null
                        text: form.note
                        onTextChanged: form.note = text
                    }
                }
                Item { width: 1; height: form.message !== "" ? 8 : 0 }
                Text {
                    objectName: "crmMessage"
                    visible: form.message !== ""
                    width: parent.width
                    text: form.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: form.messageGood ? StatusTone.good : StatusTone.critical
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
                Item { width: 1; height: 10 }
                FilledButton {
                    objectName: "crmSave"
                    width: parent.width
                    text: "Save to Cloud CRM"
                    iconName: form.saving ? "" : "cloud_upload"
                    fill: StatusTone.info
                    foreground: "#FFFFFF"
                    enabled: !form.saving
                    onClicked: form.saveNote()
                    B.BusyIndicator {
                        visible: form.saving
                        running: form.saving
                        width: 15; height: 15
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                Column {
                    id: history
                    objectName: "crmHistory"
                    visible: form.shownNotes.length > 0
                    width: parent.width
                    topPadding: 14
                    spacing: 8
                    Text {
                        text: "CALLER HISTORY & NOTES"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textMuted
                        font.pixelSize: 11
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 0.6
                    }
                    Repeater {
                        model: form.shownNotes
                        delegate: Rectangle {
                            id: noteBox
                            required property crmCallerNote modelData
                            objectName: "crmNote"
                            width: history.width
                            height: noteColumn.implicitHeight + 20
                            radius: 12
                            color: QuorvexTheme.palette.subtleFill
                            border.width: 1
                            border.color: QuorvexTheme.palette.border
                            Column {
                                id: noteColumn
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 5
                                Row {
                                    width: parent.width
                                    spacing: 8
                                    StatusPill { id: notePill; label: noteBox.modelData.disposition; tone: StatusTone.outbound }
                                    Text {
                                        width: parent.width - notePill.width - 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: noteBox.modelData.author
                                        textFormat: Text.PlainText
                                        color: QuorvexTheme.palette.textSecondary
                                        font.pointSize: 11.5 * 0.75
                                        font.weight: Font.Bold
                                        elide: Text.ElideRight
                                    }
                                }
                                Text {
                                    objectName: "crmNoteText"
                                    width: parent.width
                                    text: noteBox.modelData.text
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: QuorvexTheme.palette.text
                                    font.pointSize: 12.5 * 0.75
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
