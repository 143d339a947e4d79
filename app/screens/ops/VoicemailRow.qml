pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One voicemail in the page's list card: the play button, the caller, when and how long,
// the transcript (four lines while closed, whole while open) and the unheard dot; under it
// the playback row while its audio is loaded, and the actions while it is open.
Item {
    id: row
    required property voicemailItem record
    required property int index
    required property VoicemailTabState voicemail
    required property bool isLast
    signal deleteRequested(voicemailItem record)
    signal historyRequested(string number)

    readonly property var palette: QuorvexTheme.palette
    readonly property bool opened: voicemail.expandedId === record.id
    readonly property bool current: voicemail.audioId === record.id
    readonly property bool playing: current && !voicemail.paused
    readonly property bool showsProgress: current && voicemail.total > 0
    readonly property bool isFirst: index === 0

    // Whole pixels: a row at a fractional y leaves a seam of the page across the card.
    implicitHeight: Math.ceil(body.height)

    // The list card, drawn row by row: rounded at the first and last row, one border.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            y: row.isFirst ? 0 : -20
            width: parent.width
            height: parent.height + (row.isFirst ? 0 : 20) + (row.isLast ? 0 : 20)
            radius: 18
            color: row.palette.card
            border.width: 1
            border.color: row.palette.border
        }
        Rectangle {
            visible: !row.isFirst
            x: 70
            width: parent.width - 71
            height: 1
            color: row.palette.border
        }
    }

    Column {
        id: body
        width: parent.width
        topPadding: 14
        bottomPadding: 14
        spacing: 10

        Item {
            id: message
            width: parent.width
            height: Math.max(44, texts.implicitHeight)

            KeyTap {
                objectName: "voicemailRowTap"
                anchors.leftMargin: 60
                ringRadius: 10
                Accessible.name: VoicemailRules.title(row.record)
                Accessible.description: row.opened ? "Close message" : "Open message"
                onClicked: row.voicemail.toggleRow(row.record.id)
            }
            VoicemailPlayButton {
                objectName: "voicemailPlay"
                x: 14
                loading: row.current && row.voicemail.loadingAudio
                playing: row.playing
                strong: !row.record.isRead || row.current
                onClicked: row.voicemail.togglePlay(row.record)
            }
            Column {
                id: texts
                x: 70
                width: parent.width - x - 34
                spacing: 3
                Text {
                    objectName: "voicemailTitle"
                    width: parent.width
                    text: VoicemailRules.title(row.record)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.palette.text
                    font.pixelSize: 15
                    font.weight: row.record.isRead ? Font.DemiBold : Font.ExtraBold
                }
                Text {
                    objectName: "voicemailSubtitle"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    text: row.voicemail.subtitle(row.record, row.voicemail.revision)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.palette.textMuted
                    font.pixelSize: 12
                }
                Text {
                    objectName: "voicemailTranscript"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    visible: row.record.transcript !== ""
                    width: parent.width
                    topPadding: 3
                    text: row.record.transcript
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: row.opened ? 1000 : 4
                    elide: Text.ElideRight
                    color: row.palette.textSecondary
                    font.pixelSize: 13
                    lineHeight: 1.15
                }
            }
            Rectangle {
                objectName: "voicemailUnheard"
                visible: !row.record.isRead
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 17
                width: 10
                height: 10
                radius: 5
                color: StatusTone.info
                Accessible.role: Accessible.StaticText
                Accessible.name: "New"
            }
        }

        Row {
            objectName: "voicemailProgress"
            visible: row.showsProgress
            x: 70
            width: parent.width - x - 16
            height: visible ? 32 : 0
            spacing: 8
            Text {
                objectName: "voicemailPosition"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.verticalCenter: parent.verticalCenter
                text: VoicemailRules.clockMs(row.voicemail.position)
                textFormat: Text.PlainText
                color: row.palette.textSecondary
                font.pixelSize: 12
            }
            B.Slider {
                id: slider
                objectName: "voicemailSlider"
                width: parent.width - 2 * 44 - 16
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: Math.max(1, row.voicemail.total)
                value: Math.min(Math.max(0, row.voicemail.position), to)
                stepSize: 1000
                onMoved: row.voicemail.seek(slider.value)
                Accessible.name: "Voicemail position"
                Keys.onTabPressed: function (event) { UiKit.prepareTab(slider); event.accepted = false; }
                Keys.onBacktabPressed: function (event) { UiKit.prepareTab(slider); event.accepted = false; }
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4
                    radius: 2
                    color: row.palette.border
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: StatusTone.info
                    }
                    FocusRing { shown: slider.visualFocus; radius: 8; inset: -8 }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 14
                    height: 14
                    radius: 7
                    color: StatusTone.info
                }
            }
            Text {
                objectName: "voicemailTotal"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.verticalCenter: parent.verticalCenter
                text: VoicemailRules.clockMs(row.voicemail.total)
                textFormat: Text.PlainText
                color: row.palette.textSecondary
                font.pixelSize: 12
            }
        }

        Flow {
            objectName: "voicemailActions"
            visible: row.opened
            x: 70
            width: parent.width - x - 14
            spacing: 8
            FilledButton {
                objectName: "voicemailCallBack"
                text: "Call back"
                iconName: "phone"
                fill: StatusTone.good
                foreground: StatusTone.onTone(StatusTone.good)
                onClicked: row.voicemail.callBack(row.record)
            }
            IconAction {
                objectName: "voicemailHistory"
                iconName: "contacts"
                tone: row.palette.accent
                tip: "Caller history and notes"
                onClicked: row.historyRequested(row.record.callerId)
            }
            IconAction {
                objectName: "voicemailDelete"
                iconName: "delete"
                tone: StatusTone.critical
                tip: "Delete voicemail"
                onClicked: row.deleteRequested(row.record)
            }
        }
    }
}
