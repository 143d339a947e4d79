pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quorvex

// The consult call beside the held caller: who and how far, then complete, merge or return.
Column {
    id: strip
    objectName: "consultStrip"
    required property ActiveCallOverlayState overlayState

    spacing: 8

    Rectangle {
        width: parent.width
        height: consultRow.implicitHeight + 20
        radius: 12
        color: StatusTone.tint(StatusTone.info, 0.12)
        border.width: 1
        border.color: StatusTone.tint(StatusTone.info, 0.3)
        Row {
            id: consultRow
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            QuorvexIcon {
                name: "group"
                size: 18
                color: StatusTone.info
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "consultText"
                width: parent.width - 26
                text: strip.overlayState.consultText
                textFormat: Text.PlainText
                color: StatusTone.info
                font.pixelSize: 13
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    // Completing is the usual end: it has the whole width; the other two share a row.
    FilledButton {
        objectName: "completeWarmTransferButton"
        width: parent.width
        text: "Complete Warm Transfer"
        iconName: "phone_forwarded"
        fill: StatusTone.good
        foreground: "#FFFFFF"
        enabled: !strip.overlayState.callControlBusy
        onClicked: strip.overlayState.runCallControl(ActiveCallOverlayState.CompleteWarmTransfer)
    }
    RowLayout {
        width: parent.width
        spacing: 8
        FilledButton {
            objectName: "mergeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "3-Way Merge"
            iconName: "group"
            fill: StatusTone.info
            foreground: "#FFFFFF"
            enabled: !strip.overlayState.callControlBusy
            onClicked: strip.overlayState.runCallControl(ActiveCallOverlayState.Merge)
        }
        OutlinedButton {
            objectName: "returnToCallerButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Return to Caller"
            onClicked: strip.overlayState.returnToCaller()
        }
    }
}
