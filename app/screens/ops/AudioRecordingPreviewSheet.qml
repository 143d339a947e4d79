pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One call's recording, played from memory: fetched at the first Play, with position and
// length, seeking once the bytes are here, and "Call back". Closing stops and releases the
// player; a fetch still under way is dropped.
BottomSheet {
    id: sheet
    objectName: "audioRecordingPreviewSheet"
    required property QuorvexController controller
    required property cdrRecord record
    readonly property alias preview: previewState

    // The sheet asks its host to close it and dial.
    signal callBackRequested(string number)

    AudioRecordingPreviewSheetState {
        id: previewState
        controller: sheet.controller
        record: sheet.record
    }
    onAboutToHide: previewState.close()

    Column {
        x: 20
        width: parent.width - 40
        spacing: 12
        bottomPadding: 20

        SheetHeader {
            compact: true
            title: "Call recording"
            subtitle: sheet.record.callerId + " → " + sheet.record.calleeId
            closeName: "previewClose"
        }

        Rectangle {
            width: parent.width
            height: playerBox.implicitHeight + 24
            radius: 16
            color: QuorvexTheme.palette.subtleFill
            border.width: 1
            border.color: QuorvexTheme.palette.border
            Column {
                id: playerBox
                x: 12; y: 12
                width: parent.width - 24
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 10
                    PlayButton {
                        id: play
                        objectName: "previewPlay"
                        busy: previewState.loading
                        playing: previewState.playing
                        onClicked: previewState.togglePlay()
                    }
                    B.Slider {
                        id: slider
                        objectName: "previewSlider"
                        width: parent.width - play.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        from: 0
                        to: 1
                        enabled: previewState.hasBytes
                        value: previewState.progress
                        onMoved: previewState.seek(slider.value)
                        Accessible.name: "Recording position"
                    }
                }
                Item {
                    width: parent.width
                    height: positionText.implicitHeight
                    Text {
                        id: positionText
                        objectName: "previewPosition"
                        x: play.width + 10
                        text: previewState.positionText
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 11
                        font.family: "monospace"
                    }
                    Text {
                        objectName: "previewTotal"
                        anchors.right: parent.right
                        text: previewState.totalText
                        textFormat: Text.PlainText
                        color: QuorvexTheme.palette.textSecondary
                        font.pixelSize: 11
                        font.family: "monospace"
                    }
                }
            }
        }
        Text {
            objectName: "previewError"
            // Spoken as it appears.
            Accessible.role: Accessible.Notification
            Accessible.name: text
            visible: previewState.error !== ""
            width: parent.width
            text: previewState.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: StatusTone.critical
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        FilledButton {
            objectName: "previewCallBack"
            width: parent.width
            text: "Call back"
            iconName: "phone"
            onClicked: sheet.callBackRequested(previewState.callBackNumber)
        }
    }
}
