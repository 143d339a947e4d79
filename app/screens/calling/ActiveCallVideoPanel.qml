pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The video of a video call: the remote picture filling the panel, or a placeholder
// until it comes; the local preview, mirrored, at the bottom right while the camera is on.
Rectangle {
    id: panel
    objectName: "callVideoPanel"
    required property ActiveCallOverlayState overlayState

    implicitHeight: 220
    radius: 18
    color: "#0B1220"
    clip: true

    VideoFrameView {
        id: remoteView
        objectName: "remoteVideo"
        anchors.fill: parent
        radius: panel.radius
        visible: panel.overlayState.remoteVideoShown
        Component.onCompleted: panel.overlayState.remoteSink = remoteView.videoSink
    }
    Column {
        objectName: "videoPlaceholder"
        visible: !panel.overlayState.remoteVideoShown
        anchors.centerIn: parent
        spacing: 8
        QuorvexIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "videocam"
            size: 34
            color: "#94A3B8"
        }
        Text {
            objectName: "videoPlaceholderText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.overlayState.videoPlaceholder
            textFormat: Text.PlainText
            color: "#CBD5E1"
            font.pixelSize: 13
        }
    }
    Rectangle {
        objectName: "videoBadge"
        x: 10
        y: 10
        width: badgeText.implicitWidth + 16
        height: badgeText.implicitHeight + 8
        radius: height / 2
        color: "#99000000"
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "FREE P2P HD VIDEO (H.264/VP8)"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 0.4
        }
    }
    Rectangle {
        objectName: "localPreviewFrame"
        visible: panel.overlayState.localPreviewShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 84
        height: 112
        radius: 10
        color: "#000000"
        // Opaque: nothing of the picture under it shows through its edge or its corners.
        border.width: 2
        border.color: "#E2E8F0"
        clip: true
        VideoFrameView {
            id: localView
            objectName: "localPreview"
            anchors.fill: parent
            anchors.margins: 2
            radius: 8
            mirrored: true
            Component.onCompleted: panel.overlayState.localSink = localView.videoSink
        }
    }
}
