pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The SMS, WhatsApp and internal conversations with outside contacts: the thread list, an
// open thread with its messages, compose mode for a new thread on a channel the country
// allows, and the writing row with the AI-written reply. Opened in compose mode when given
// a number (the dialer's line, the caller in the call overlay).
BottomSheet {
    id: sheet
    objectName: "messagesInboxSheet"
    required property QuorvexController controller
    property string initialNumber: ""
    property string initialName: ""
    // Where notices of the sheet would show; the sheet's own error is the refusal of a send,
    // over the writing row.
    property Item noticeHost: null
    // The popup's own child, not its content's: it goes after the views that read it.
    readonly property MessagesInboxSheetState inbox: MessagesInboxSheetState {
        id: inbox
        controller: sheet.controller
        initialNumber: sheet.initialNumber
        initialName: sheet.initialName
    }
    readonly property var palette: QuorvexTheme.palette

    maxWidth: 720
    implicitHeight: parent ? parent.height * 0.78 : 640
    height: implicitHeight

    Component.onCompleted: inbox.start()

    Item {
        id: frame
        width: parent.width
        height: parent.height

        // Header: back (or the forum mark), the title, and Compose on the list.
        Item {
            id: header
            x: 16
            width: parent.width - 32
            height: 44

            TextButton {
                id: backButton
                objectName: "messagesBack"
                visible: inbox.writing
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 8
                iconName: "chevron_left"
                foreground: sheet.palette.text
                Accessible.name: "Back"
                onClicked: inbox.back()
                ThemedToolTip { visible: backButton.hovered; text: "Back" }
            }
            Rectangle {
                id: mark
                visible: !inbox.writing
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 18
                color: StatusTone.tint(StatusTone.info, 0.14)
                QuorvexIcon { anchors.centerIn: parent; name: "forum"; size: 20; color: StatusTone.info }
            }
            Text {
                objectName: "messagesTitle"
                anchors.left: inbox.writing ? backButton.right : mark.right
                anchors.leftMargin: 10
                anchors.right: composeButton.visible ? composeButton.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: inbox.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: sheet.palette.text
                font.pixelSize: 16
                font.weight: Font.ExtraBold
                // Narrow windows shrink it a little before cutting it.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            FilledButton {
                id: composeButton
                objectName: "messagesCompose"
                visible: !inbox.writing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 12
                rightPadding: 16
                fill: StatusTone.tint(StatusTone.info, 0.14)
                foreground: StatusTone.info
                iconName: "edit"
                text: "Compose"
                onClicked: inbox.compose()
            }
        }

        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 8
            width: parent.width
            height: 1
            color: sheet.palette.border
        }

        Item {
            id: body
            anchors.top: divider.bottom
            anchors.bottom: writingRow.visible ? (sendProblem.visible ? sendProblem.top : sendErrorLine.visible ? sendErrorLine.top : writingRow.top) : parent.bottom
            anchors.bottomMargin: 8
            width: parent.width

            // Compose mode: the channel chips, the SMS note and the recipient.
            Column {
                objectName: "messagesComposeView"
                visible: inbox.composing
                x: 16
                y: 14
                width: parent.width - 32
                spacing: 10

                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: inbox.channels
                        delegate: ChoiceChip {
                            id: chip
                            required property string modelData
                            objectName: "messagesChannel_" + chip.modelData
                            text: MessagesRules.channelLabel(chip.modelData)
                            iconName: MessagesRules.channelIcon(chip.modelData)
                            accent: MessagesRules.channelTone(chip.modelData)
                            checkable: false
                            checked: inbox.channel === chip.modelData
                            onClicked: inbox.channel = chip.modelData
                        }
                    }
                }
                Text {
                    objectName: "messagesSmsNote"
                    visible: !inbox.smsEnabled
                    width: parent.width
                    text: inbox.smsDisabledNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: sheet.palette.textSecondary
                    font.pixelSize: 12
                }
                LabeledTextField {
                    id: recipientField
                    objectName: "messagesRecipient"
                    width: parent.width
                    label: "Recipient Phone / +E.164"
                    leadingIcon: "phone"
                    inputHints: Qt.ImhDialableCharactersOnly
                    text: inbox.recipient
                    onTextChanged: inbox.recipient = recipientField.text
                    onAccepted: composer.forceActiveFocus(Qt.TabFocusReason)
                }
            }

            // The thread list.
            ListTooLargeNotice {
                id: threadsTooLarge
                x: 16
                y: 12
                width: parent.width - 32
                shown: !inbox.writing && inbox.threadsTooLarge
            }
            Text {
                objectName: "messagesEmpty"
                visible: !inbox.writing && threadList.count === 0 && !inbox.threadsTooLarge
                anchors.centerIn: parent
                width: parent.width - 64
                text: "No SMS or WhatsApp threads yet — tap Compose to send your first message."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: sheet.palette.textSecondary
                font.pixelSize: 14
            }
            ListView {
                id: threadList
                objectName: "messagesThreads"
                anchors.fill: parent
                anchors.topMargin: threadsTooLarge.visible ? threadsTooLarge.height + 20 : 0
                visible: !inbox.writing && count > 0
                clip: true
                model: inbox.threads
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}
                delegate: MessagesThreadRow {
                    width: ListView.view.width
                    onOpened: function (thread) { inbox.openThread(thread); }
                }
            }

            // An open thread.
            B.BusyIndicator {
                objectName: "messagesThreadLoading"
                anchors.centerIn: parent
                width: 32
                height: 32
                visible: inbox.threadOpen && !inbox.composing && inbox.loadingThread
                running: visible
            }
            ListView {
                id: messageList
                objectName: "messagesThreadMessages"
                anchors.fill: parent
                anchors.topMargin: 8
                visible: inbox.threadOpen && !inbox.composing && !inbox.loadingThread
                clip: true
                spacing: 8
                model: inbox.threadMessages
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}
                // The newest message in view as the thread opens and grows.
                onCountChanged: Qt.callLater(messageList.positionViewAtEnd)
                onVisibleChanged: if (visible) Qt.callLater(messageList.positionViewAtEnd)
                delegate: MessagesBubble {
                    width: ListView.view.width
                }
            }
        }

        // A text the sheet would not send, and why.
        Text {
            id: sendProblem
            objectName: "messagesSendProblem"
            visible: inbox.writing && inbox.sendProblem !== ""
            anchors.bottom: writingRow.top
            anchors.bottomMargin: 6
            x: 16
            width: parent.width - 32
            text: inbox.sendProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: StatusTone.critical
            font.pixelSize: 13
            Accessible.role: Accessible.AlertMessage
            Accessible.name: sendProblem.text
        }

        // The writing row: AI reply (in a thread), the text and send.
        // Why the last send did not go, over the text that stays to be sent again.
        Text {
            id: sendErrorLine
            objectName: "messagesSendError"
            visible: inbox.writing && inbox.sendError !== ""
            anchors.bottom: writingRow.top
            anchors.bottomMargin: 8
            x: 16
            width: parent.width - 32
            text: inbox.sendError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: StatusTone.critical
            font.pixelSize: 13
            font.weight: Font.DemiBold
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Item {
            id: writingRow
            visible: inbox.writing
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14 + Qt.inputMethod.keyboardRectangle.height
            x: 16
            width: parent.width - 32
            height: Math.max(48, composerBox.height)

            Item {
                id: aiSlot
                visible: inbox.aiOffered
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: visible ? 44 : 0
                height: 44
                IconAction {
                    id: aiButton
                    objectName: "messagesAiReply"
                    anchors.centerIn: parent
                    iconName: "sparkle"
                    tip: "AI Smart Reply"
                    tone: StatusTone.accent
                    enabled: !inbox.aiPending
                    opacity: inbox.aiPending ? 0 : 1
                    onClicked: inbox.draftAiReply()
                }
                B.BusyIndicator {
                    objectName: "messagesAiPending"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: inbox.aiPending
                    running: visible
                }
            }
            Rectangle {
                id: composerBox
                anchors.left: aiSlot.right
                anchors.leftMargin: aiSlot.visible ? 6 : 0
                anchors.right: sendButton.left
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                height: composer.height + 4
                radius: QuorvexTheme.current.fieldRadius
                color: QuorvexTheme.current.fieldFill
                border.width: composer.activeFocus ? 1.6 : 1
                border.color: composer.activeFocus ? QuorvexTheme.current.fieldFocusBorder : QuorvexTheme.current.fieldBorder
                // One to five lines: an AI reply shows whole, from its start.
                B.TextArea {
                    id: composer
                    objectName: "messagesComposer"
                    x: 2
                    y: 2
                    width: parent.width - 4
                    height: Math.min(Math.max(contentHeight, lineHeight), 5 * lineHeight) + topPadding + bottomPadding
                    readonly property real lineHeight: font.pixelSize * 1.4
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 10
                    bottomPadding: 10
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Write SMS or WhatsApp message..."
                    placeholderTextColor: sheet.palette.textMuted
                    color: sheet.palette.text
                    selectionColor: sheet.palette.accent
                    font.pixelSize: 15
                    background: null
                    Accessible.name: "Write SMS or WhatsApp message"
                    text: inbox.draft
                    onTextChanged: inbox.draft = composer.text
                    // Return sends; Shift+Return starts a new line.
                    Keys.onReturnPressed: function (event) {
                        if (event.modifiers & Qt.ShiftModifier)
                            event.accepted = false;
                        else
                            inbox.send();
                    }
                    Keys.onEnterPressed: inbox.send()
                    // Tab leaves the text, as in any other field.
                    Keys.onTabPressed: function (event) { composer.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); }
                    Keys.onBacktabPressed: function (event) { composer.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); }
                }
            }
            FilledButton {
                id: sendButton
                objectName: "messagesSend"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                leftPadding: 16
                rightPadding: 16
                iconName: "send"
                text: ""
                enabled: !inbox.sending
                Accessible.name: "Send"
                onClicked: inbox.send()
                ThemedToolTip { visible: sendButton.hovered; text: "Send" }
            }
        }
    }
}
