pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One recording: its own player (play, seek once played, speed), for administrators the
// seven-day share link; the QA scorecard with the summary, coaching notes and transcript,
// or the message card with "Transcribe & Score QA" for administrators. Closing releases
// the player.
BottomSheet {
    id: sheet
    objectName: "recordingTranscriptDetailSheet"
    required property QuorvexController controller
    required property recordingLibraryItem item
    property Item noticeHost: null
    readonly property alias detail: detailState
    readonly property real scrollRoom: (parent ? parent.height * 0.92 : 640) - 48

    // A transcription brought a scorecard.
    signal transcribed()

    maxWidth: 720

    RecordingTranscriptDetailSheetState {
        id: detailState
        controller: sheet.controller
        item: sheet.item
        onNoticeRequested: function (text) { Sheets.showNotice(sheet.noticeHost ?? sheet.parent, text); }
        onTranscribed: sheet.transcribed()
    }
    Component.onCompleted: detailState.start()
    onAboutToHide: detailState.close()

    Flickable {
        id: scroller
        objectName: "detailScroll"
        width: parent.width
        height: Math.min(column.implicitHeight, sheet.scrollRoom)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            x: 20
            width: scroller.width - 40
            spacing: 12
            bottomPadding: 20

            SheetHeader {
                compact: true
                title: sheet.item.callerId + " → " + sheet.item.calleeId
                subtitle: "Call UUID: " + sheet.item.callUuid
                subtitleIsCode: true
                roundClose: true
                closeName: "detailClose"
            }

            // --- player ------------------------------------------------------------
            Rectangle {
                width: parent.width
                height: playerColumn.implicitHeight + 24
                radius: 16
                color: QuorvexTheme.palette.subtleFill
                border.width: 1
                border.color: QuorvexTheme.palette.border
                Column {
                    id: playerColumn
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 10
                    Item {
                        width: parent.width
                        height: Math.max(play.implicitHeight, times.implicitHeight + slider.implicitHeight)
                        PlayButton {
                            id: play
                            objectName: "rec_play_btn"
                            anchors.verticalCenter: parent.verticalCenter
                            busy: detailState.loadingAudio
                            playing: detailState.playing
                            onClicked: detailState.togglePlay()
                        }
                        B.Slider {
                            id: slider
                            objectName: "detailSlider"
                            anchors.left: play.right
                            anchors.leftMargin: 10
                            anchors.right: speed.left
                            anchors.rightMargin: 10
                            y: 0
                            from: 0
                            to: Math.max(1, detailState.total)
                            value: Math.min(detailState.position, to)
                            enabled: detailState.audioReady
                            onMoved: detailState.seek(slider.value)
                            Accessible.name: "Recording position"
                        }
                        Item {
                            id: times
                            anchors.left: slider.left
                            anchors.right: slider.right
                            anchors.top: slider.bottom
                            implicitHeight: positionText.implicitHeight
                            Text {
                                id: positionText
                                objectName: "detailPosition"
                                text: detailState.positionText
                                textFormat: Text.PlainText
                                color: QuorvexTheme.palette.textSecondary
                                font.pixelSize: 11
                                font.family: "monospace"
                            }
                            Text {
                                objectName: "detailTotal"
                                anchors.right: parent.right
                                text: detailState.totalText
                                textFormat: Text.PlainText
                                color: QuorvexTheme.palette.textSecondary
                                font.pixelSize: 11
                                font.family: "monospace"
                            }
                        }
                        ChoiceChip {
                            id: speed
                            objectName: "detailSpeed"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            checkable: false
                            checked: true
                            text: detailState.speedLabel
                            Accessible.name: "Playback speed " + detailState.speedLabel
                            Keys.onReturnPressed: speed.clicked()
                            Keys.onEnterPressed: speed.clicked()
                            onClicked: detailState.cycleSpeed()
                        }
                    }
                    OutlinedButton {
                        objectName: "rec_share_btn"
                        visible: detailState.isAdmin
                        width: parent.width
                        iconName: "link"
                        text: detailState.shareButtonText
                        enabled: !detailState.creatingLink
                        onClicked: detailState.createShareLink()
                    }
                }
            }

            // --- transcript ----------------------------------------------------------
            Item {
                objectName: "transcriptLoading"
                visible: detailState.loadingTranscript
                width: parent.width
                height: visible ? 72 : 0
                B.BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: detailState.loadingTranscript }
            }
            Rectangle {
                objectName: "transcriptMessageCard"
                visible: !detailState.loadingTranscript && !detailState.hasDetail
                width: parent.width
                height: visible ? messageColumn.implicitHeight + 28 : 0
                radius: 14
                color: QuorvexTheme.palette.card
                border.width: 1
                border.color: QuorvexTheme.palette.border
                Column {
                    id: messageColumn
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 12
                    Text {
                        objectName: "transcriptMessage"
                        width: parent.width
                        text: detailState.messageText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 13
                    }
                    FilledButton {
                        objectName: "run_transcribe_btn"
                        visible: detailState.isAdmin
                        width: parent.width
                        iconName: "sparkle"
                        text: detailState.transcribing ? "Transcribing & Scoring QA..." : "Transcribe & Score QA"
                        enabled: !detailState.transcribing
                        onClicked: detailState.runTranscribe()
                    }
                }
            }
            Column {
                objectName: "scorecard"
                visible: !detailState.loadingTranscript && detailState.hasDetail
                width: parent.width
                spacing: 12
                Rectangle {
                    width: parent.width
                    height: scoreRow.implicitHeight + 24
                    radius: 14
                    color: StatusTone.tint(StatusTone.good, 0.10)
                    border.width: 1
                    border.color: StatusTone.tint(StatusTone.good, 0.30)
                    Item {
                        id: scoreRow
                        x: 12; y: 12
                        width: parent.width - 24
                        implicitHeight: Math.max(52, scoreTexts.implicitHeight)
                        Rectangle {
                            id: scoreCircle
                            width: 52; height: 52; radius: 26
                            anchors.verticalCenter: parent.verticalCenter
                            color: StatusTone.good
                            Text {
                                objectName: "scoreValue"
                                anchors.centerIn: parent
                                text: detailState.hasDetail ? String(detailState.detail.qaScore) : ""
                                textFormat: Text.PlainText
                                color: "#FFFFFF"
                                font.pixelSize: 17
                                font.weight: Font.ExtraBold
                            }
                        }
                        Column {
                            id: scoreTexts
                            anchors.left: scoreCircle.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                objectName: "scoreTitle"
                                width: parent.width
                                text: detailState.scoreTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: QuorvexTheme.palette.text
                                font.pixelSize: 14
                                font.weight: Font.Bold
                            }
                            Flow {
                                width: parent.width
                                spacing: 6
                                StatusPill {
                                    objectName: "scoreSentiment"
                                    label: detailState.hasDetail ? detailState.detail.sentiment.toUpperCase() : ""
                                    tone: StatusTone.good
                                }
                                StatusPill {
                                    label: detailState.hasDetail ? detailState.detail.sentimentEmotion.toUpperCase() : ""
                                    tone: StatusTone.info
                                }
                                StatusPill {
                                    label: detailState.hasDetail ? detailState.detail.detectedLanguage.toUpperCase() : ""
                                    tone: StatusTone.accent
                                }
                            }
                        }
                    }
                }
                Column {
                    visible: detailState.hasDetail && detailState.detail.summary !== ""
                    width: parent.width
                    spacing: 4
                    Text {
                        text: "Executive Summary"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.ExtraBold
                    }
                    Text {
                        objectName: "executiveSummary"
                        width: parent.width
                        text: detailState.hasDetail ? detailState.detail.summary : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 13
                    }
                }
                Column {
                    id: coaching
                    visible: detailState.coachingLines.length > 0
                    width: parent.width
                    spacing: 4
                    Text {
                        text: "Coaching Notes"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 12
                        font.weight: Font.ExtraBold
                    }
                    Repeater {
                        model: detailState.coachingLines
                        delegate: Text {
                            required property string modelData
                            objectName: "coachingNote"
                            width: coaching.width
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: QuorvexTheme.palette.text
                            font.pixelSize: 13
                        }
                    }
                }
                Text {
                    text: "Transcript"
                    textFormat: Text.PlainText
                    color: QuorvexTheme.palette.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.ExtraBold
                }
                Rectangle {
                    width: parent.width
                    height: transcript.implicitHeight + 24
                    radius: 12
                    color: QuorvexTheme.palette.card
                    border.width: 1
                    border.color: QuorvexTheme.palette.border
                    TextEdit {
                        id: transcript
                        objectName: "transcriptText"
                        x: 12; y: 12
                        width: parent.width - 24
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: detailState.hasDetail ? detailState.detail.transcript : ""
                        color: QuorvexTheme.palette.text
                        selectionColor: QuorvexTheme.palette.accent
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
