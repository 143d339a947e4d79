pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The group meeting the service announced: the participants as tiles, the channel and its
// App ID state, the web link and QR invite, mute and camera of the current call, and
// leaving the meeting (the call goes on).
BottomSheet {
    id: sheet
    objectName: "agoraMeetingSheet"
    required property QuorvexController controller
    readonly property alias meeting: meeting
    readonly property real scrollRoom: (parent ? parent.height * 0.88 : 600) - 48

    function showInviteQr(subtitle, title) {
        Sheets.open(SheetCatalog.QrShare, sheet.parent, { payload: meeting.joinUrl, subtitle: subtitle, title: title });
    }

    AgoraMeetingSheetState {
        id: meeting
        controller: sheet.controller
        onNoticeRequested: function (text) { Sheets.showNotice(sheet.parent, text); }
        onCloseRequested: sheet.close()
    }

    Flickable {
        id: scroller
        objectName: "agoraMeetingScroll"
        width: parent.width
        height: Math.min(column.implicitHeight, sheet.scrollRoom)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            x: 16
            width: scroller.width - 32
            topPadding: 4
            bottomPadding: 18
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(44, titles.implicitHeight)
                Rectangle {
                    id: badge
                    width: 44; height: 44; radius: 22
                    anchors.verticalCenter: parent.verticalCenter
                    color: StatusTone.accent
                    QuorvexIcon { anchors.centerIn: parent; name: "groups"; size: 22; color: "#FFFFFF" }
                }
                Column {
                    id: titles
                    anchors.left: badge.right
                    anchors.leftMargin: 10
                    anchors.right: headerActions.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        text: "Agora Group Video Grid (3+)"
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.text
                        font.pixelSize: 16
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "agoraSubtitle"
                        width: parent.width
                        text: meeting.subtitle
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: headerActions
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    TextButton {
                        id: qrButton
                        objectName: "agoraHeaderQr"
                        visible: meeting.hasInvitation
                        leftPadding: 8
                        rightPadding: 8
                        iconName: "qr_code"
                        foreground: StatusTone.info
                        Accessible.name: "Show Meeting Invite QR"
                        onClicked: sheet.showInviteQr("Scan from another Quorvex device to join " + meeting.channelName, "Agora Group Invite QR")
                        ThemedToolTip { visible: qrButton.hovered; text: "Show Meeting Invite QR" }
                    }
                    TextButton {
                        id: closeButton
                        leftPadding: 8
                        rightPadding: 8
                        iconName: "close"
                        foreground: QuorvexTheme.palette.textSecondary
                        Accessible.name: "Close"
                        onClicked: sheet.close()
                        ThemedToolTip { visible: closeButton.hovered; text: "Close" }
                    }
                }
            }

            Grid {
                id: grid
                objectName: "agoraTiles"
                width: parent.width
                columns: 2
                spacing: 10
                readonly property real tileWidth: (width - spacing) / 2
                // 0.95 as wide as high, but no taller than keeps the buttons in view on a
                // desktop window.
                readonly property real tileHeight: Math.min(tileWidth / 0.95, 200)
                Repeater {
                    model: meeting.tiles
                    delegate: Rectangle {
                        id: tile
                        required property meetingTile modelData
                        objectName: "agoraTile"
                        width: grid.tileWidth
                        height: grid.tileHeight
                        radius: 16
                        clip: true
                        color: "#0F172A"
                        border.width: tile.modelData.isLocal ? 1.6 : 1
                        border.color: tile.modelData.isLocal ? StatusTone.good : StatusTone.tint(StatusTone.info, 0.5)
                        Rectangle {
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -18
                            width: 52; height: 52; radius: 26
                            color: StatusTone.tint(StatusTone.info, 0.28)
                            QuorvexIcon {
                                anchors.centerIn: parent
                                name: tile.modelData.isLocal && !meeting.cameraOn ? "videocam_off" : "person"
                                size: 28
                                color: "#FFFFFF"
                            }
                        }
                        Rectangle {
                            x: 8
                            width: parent.width - 16
                            y: parent.height - height - 8
                            height: caption.implicitHeight + 10
                            radius: 10
                            color: Qt.rgba(0, 0, 0, 0.62)
                            Column {
                                id: caption
                                x: 8
                                y: 5
                                width: parent.width - 16
                                Text {
                                    objectName: "agoraTileLabel"
                                    width: parent.width
                                    text: tile.modelData.label
                                    textFormat: Text.PlainText
                                    color: "#FFFFFF"
                                    font.pixelSize: 12
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                }
                                Text {
                                    objectName: "agoraTileSub"
                                    width: parent.width
                                    text: tile.modelData.sub
                                    textFormat: Text.PlainText
                                    color: "#CBD5E1"
                                    font.pointSize: 10.5 * 0.75
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }

            Flow {
                id: buttons
                width: parent.width
                spacing: 8
                OutlinedButton {
                    objectName: "agoraMute"
                    text: meeting.muted ? "Unmute" : "Mute"
                    iconName: meeting.muted ? "mic_off" : "mic"
                    onClicked: meeting.toggleMute()
                }
                OutlinedButton {
                    objectName: "agoraCamera"
                    text: meeting.cameraOn ? "Cam ON" : "Cam OFF"
                    iconName: meeting.cameraOn ? "videocam" : "videocam_off"
                    onClicked: meeting.toggleCamera()
                }
                OutlinedButton {
                    objectName: "agoraWebBridge"
                    visible: meeting.hasInvitation
                    text: "Web Video Bridge"
                    iconName: "open_in_new"
                    onClicked: meeting.openWebBridge()
                }
                OutlinedButton {
                    objectName: "agoraCopyLink"
                    visible: meeting.hasInvitation
                    text: "Copy Link"
                    iconName: "copy"
                    onClicked: meeting.copyJoinLink()
                }
                OutlinedButton {
                    objectName: "agoraInviteQr"
                    visible: meeting.hasInvitation
                    text: "Invite QR"
                    iconName: "qr_code"
                    onClicked: sheet.showInviteQr("Channel: " + meeting.channelName, "Agora Invite QR")
                }
                FilledButton {
                    objectName: "agoraLeave"
                    text: "Leave Grid"
                    iconName: "call_end"
                    fill: StatusTone.critical
                    foreground: "#FFFFFF"
                    onClicked: meeting.leave()
                }
            }
        }
    }
}
