pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The ringing call above the page: who calls, their CRM standing, and Decline, Answer and
// Answer with video. It takes no space while nothing rings.
Item {
    id: banner
    objectName: "incomingCallBanner"
    required property QuorvexController controller

    IncomingCallBannerState {
        id: bannerState
        controller: banner.controller
    }

    visible: bannerState.shown
    width: parent ? parent.width : 480
    implicitHeight: bannerState.shown ? card.height + 20 : 0
    height: implicitHeight

    Rectangle {
        id: card
        objectName: "incomingCallCard"
        // Spoken as the call rings in; its texts and buttons read within it.
        Accessible.role: Accessible.Notification
        Accessible.name: bannerState.announcement
        x: 14
        y: 10
        width: parent.width - 28
        height: content.implicitHeight + 32
        radius: 20
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#0B2A5B" }
            GradientStop { position: 1; color: "#1D4ED8" }
        }
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Column {
            id: content
            x: 18
            y: 16
            width: parent.width - 36
            spacing: 8

            Flow {
                width: parent.width
                spacing: 8
                Rectangle {
                    height: 24
                    width: pillRow.implicitWidth + 18
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.14)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.24)
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 6
                        QuorvexIcon { name: "ring_volume"; size: 14; color: "#FFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "incomingCallTransport"
                            // What the connection is: no TLS claimed over a plain one.
                            text: SipLinkText.bannerLine(banner.controller.sipSignalingUrl)
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: "#FFFFFF"
                            font.pixelSize: 11
                            font.weight: Font.ExtraBold
                            font.letterSpacing: 0.4
                        }
                    }
                }
                Text {
                    objectName: "incomingCallSubtitle"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: bannerState.subtitle
                    textFormat: Text.PlainText
                    color: "#C7D7FE"
                    font.pixelSize: 12
                }
            }

            Text {
                objectName: "incomingCallNumber"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                text: bannerState.callerNumber
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font.pixelSize: 24
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            Text {
                objectName: "incomingCallName"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                visible: text !== ""
                text: bannerState.callerName
                textFormat: Text.PlainText
                color: "#DBE4FF"
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "incomingCallCrmChip"
                visible: bannerState.crmChip !== ""
                height: 26
                width: crmText.implicitWidth + 20
                radius: 13
                color: StatusTone.tint(StatusTone.good, 0.22)
                border.width: 1
                border.color: StatusTone.tint(StatusTone.good, 0.5)
                Text {
                    id: crmText
                    objectName: "incomingCallCrmChipText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.centerIn: parent
                    text: bannerState.crmChip
                    textFormat: Text.PlainText
                    color: "#D1FAE5"
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }

            Flow {
                width: parent.width
                spacing: 10
                topPadding: 4
                FilledButton {
                    objectName: "incomingCallDecline"
                    text: "Decline"
                    iconName: "call_end"
                    fill: StatusTone.critical
                    foreground: "#FFFFFF"
                    onClicked: bannerState.decline()
                }
                FilledButton {
                    objectName: "incomingCallAnswer"
                    text: "Answer"
                    iconName: "phone"
                    fill: StatusTone.good
                    foreground: "#FFFFFF"
                    onClicked: bannerState.answer()
                }
                B.AbstractButton {
                    id: videoAnswer
                    objectName: "incomingCallAnswerVideo"
                    width: 48
                    height: 48
                    Accessible.name: "Answer with HD Video"
                    onClicked: bannerState.answerWithVideo()
                    background: Rectangle {
                        radius: 24
                        color: videoAnswer.down ? Qt.darker(StatusTone.info, 1.15) : StatusTone.info
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                    }
                    contentItem: Item {
                        QuorvexIcon { anchors.centerIn: parent; name: "videocam"; size: 22; color: "#FFFFFF" }
                    }
                    ThemedToolTip { visible: videoAnswer.hovered; text: "Answer with HD Video" }
                }
            }
        }
    }
}
