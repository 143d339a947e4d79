pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvex

// The group meeting the service invited this user to: its channel, the invitation's line,
// and the ways in: the meeting sheet and the invitation's QR code, opened over `sheetHost`.
Rectangle {
    id: strip
    objectName: "meetingStrip"
    required property ActiveCallOverlayState overlayState
    required property Item sheetHost

    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: StatusTone.tint(StatusTone.accent, 0.1)
    border.width: 1
    border.color: StatusTone.tint(StatusTone.accent, 0.3)

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        RowLayout {
            width: parent.width
            spacing: 8
            QuorvexIcon {
                name: "group"
                size: 18
                color: StatusTone.accent
            }
            Text {
                objectName: "meetingTitle"
                Layout.fillWidth: true
                text: strip.overlayState.meetingTitle
                textFormat: Text.PlainText
                color: StatusTone.accent
                font.pixelSize: 13
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            TextButton {
                id: copyLink
                objectName: "copyMeetingLinkButton"
                iconName: "copy"
                leftPadding: 8
                rightPadding: 8
                foreground: StatusTone.accent
                Accessible.name: "Copy Agora Invite Link"
                onClicked: strip.overlayState.copyMeetingLink()
                ThemedToolTip {
                    visible: copyLink.hovered
                    text: "Copy Agora Invite Link"
                }
            }
        }
        Text {
            objectName: "meetingLine"
            width: parent.width
            text: strip.overlayState.meetingLine
            textFormat: Text.PlainText
            color: QuorvexTheme.palette.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        RowLayout {
            width: parent.width
            spacing: 8
            FilledButton {
                objectName: "openMeetingButton"
                Layout.fillWidth: true
                text: "Open Multi-Video Grid"
                fill: StatusTone.accent
                foreground: "#FFFFFF"
                onClicked: Sheets.open(SheetCatalog.AgoraMeeting, strip.sheetHost, { controller: strip.overlayState.controller })
            }
            OutlinedButton {
                objectName: "inviteQrButton"
                Layout.fillWidth: true
                text: "Invite QR"
                iconName: "qr_code"
                onClicked: Sheets.open(SheetCatalog.QrShare, strip.sheetHost,
                                       { payload: strip.overlayState.meetingJoinUrl,
                                         subtitle: "Channel " + strip.overlayState.meetingChannel, title: "Agora Invite QR" })
            }
        }
    }
}
