pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The full call controls, laid by the shell over everything below its app bar while a
// call is active and the overlay is expanded; otherwise it draws nothing and lets every
// tap through. One scrolling column, at most 480 wide: the header with its pills, the
// video or the avatar, who and how the call stands, the controls, the consult strip, the
// transfer panel, the meeting strip and the keypad; under it, always in view, the hang-up
// button.
//
// The call screens' own sheets and dialogs (the CRM caller sheet, the meeting sheet, the
// QR share dialog, the in-call dialogs) open through `Sheets.open`, over the shell's area
// so that they outlive the overlay when the call ends. The messages inbox belongs to
// another subsystem: the overlay asks for it with `sheetRequested`.
Rectangle {
    id: root
    objectName: "activeCallOverlay"
    required property QuorvexController controller
    // A sheet of another subsystem (`SheetCatalog`), with its named values.
    signal sheetRequested(int sheet, var args)

    readonly property var palette: QuorvexTheme.palette
    readonly property alias overlayState: overlayState
    // Where sheets and notices go: the shell's area, which stays when the overlay hides.
    readonly property Item sheetHost: root.parent ? root.parent : root

    function openCrmNote() {
        Sheets.open(SheetCatalog.CrmCaller, root.sheetHost,
                    { controller: root.controller, number: overlayState.number, callUuid: overlayState.callUuid });
    }

    visible: overlayState.shown
    // For a screen reader the overlay is a modal dialog over the workspace: what lies
    // beneath is out of the tree while it shows, as it is out of the Tab chain.
    readonly property bool accessibleModal: visible
    Accessible.role: Accessible.Dialog
    Accessible.name: "Call with " + (overlayState.label !== "" ? overlayState.label : overlayState.number)
    // Opaque: at 98 % the page beneath still showed, its dark text five levels off the
    // background, readable on a good screen. (The renderer also skips what an opaque item hides.)
    color: palette.background

    // While shown the overlay holds the keyboard: it takes the focus as it comes up, Tab and
    // Shift+Tab go round its own controls in reading order (from End back to Minimize and the
    // other way round), and the focus goes back where it was when it goes. (Escape minimises
    // it: the shell's back action does that while it shows.)
    property Item focusBefore: null
    onVisibleChanged: {
        if (visible) {
            const before = Window.activeFocusItem;
            root.focusBefore = before && !root.holds(before) ? before : null;
            minimizeButton.forceActiveFocus(Qt.OtherFocusReason);
        } else if (root.holds(Window.activeFocusItem)) {
            if (root.focusBefore && root.focusBefore.visible)
                root.focusBefore.forceActiveFocus(Qt.OtherFocusReason);
            root.focusBefore = null;
        }
    }
    function holds(item: Item): bool {
        for (let i = item; i; i = i.parent)
            if (i === root)
                return true;
        return false;
    }

    ActiveCallOverlayState {
        id: overlayState
        controller: root.controller
        // A new call starts at the top, whatever the last one was scrolled to.
        onNewCall: scroller.contentY = 0
        onNoticeRequested: function (text, isError) {
            // On the shell's area, so the notice outlives the overlay when the call ends.
            Sheets.showNotice(root.sheetHost, text, isError ? StatusTone.critical : StatusTone.good);
        }
    }

    // The workspace underneath takes no tap, wheel or hover while the overlay is up.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: function (wheel) { wheel.accepted = true; }
    }

    Flickable {
        id: scroller
        objectName: "overlayScroller"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        B.ScrollBar.vertical: B.ScrollBar {}

        Column {
            id: column
            objectName: "overlayColumn"
            width: Math.min(480, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 20
            spacing: 14

            // Header: Minimize and the direction pill at the two ends of the first row; the
            // quality and security pills under them, right-aligned in one line where both fit
            // at their widest, else one under the other. Their room is kept from the start, so
            // the first quality sample (it comes two seconds in and widens the security pill)
            // moves nothing the user may be aiming at.
            Item {
                id: header
                readonly property real gap: 6
                // The widest the two pills grow to ("MOS 4.4 Excellent • 123ms" and a
                // codec with its SAS), or more when they are wider already.
                readonly property real qualityRoom: Math.max(qualityPill.implicitWidth, 170)
                readonly property real securityRoom: Math.max(securityPill.implicitWidth, 290)
                readonly property bool oneLine: qualityRoom + gap + securityRoom <= width
                readonly property real pillHeight: securityPill.implicitHeight
                width: parent.width
                height: minimizeButton.height + 8 + (oneLine ? pillHeight : 2 * pillHeight + gap)
                OutlinedButton {
                    id: minimizeButton
                    objectName: "minimizeButton"
                    text: "Minimize"
                    iconName: "expand_more"
                    foreground: root.palette.text
                    KeyNavigation.backtab: hangupButton
                    onClicked: overlayState.minimize()
                }
                StatusPill {
                    id: directionPill
                    objectName: "directionPill"
                    x: header.width - width
                    y: (minimizeButton.height - height) / 2
                    label: overlayState.directionText
                    tone: overlayState.directionTone
                    dot: true
                }
                StatusPill {
                    id: qualityPill
                    objectName: "qualityPill"
                    visible: overlayState.qualityShown
                    x: header.oneLine ? securityPill.x - header.gap - width : 0
                    y: header.oneLine ? securityPill.y : securityPill.y + header.pillHeight + header.gap
                    label: overlayState.qualityText
                    tone: overlayState.qualityTone
                }
                StatusPill {
                    id: securityPill
                    objectName: "securityPill"
                    x: header.oneLine ? header.width - width : 0
                    y: minimizeButton.height + 8
                    width: Math.min(implicitWidth, header.width)
                    label: overlayState.securityText
                    tone: StatusTone.good
                    icon: "lock"
                    tapAction: function () { Sheets.open(SheetCatalog.SecurityVerification, root.sheetHost, { controller: root.controller }); }
                    Accessible.name: "Call security: " + overlayState.securityText
                }
            }

            ActiveCallNetworkNotice {
                objectName: "networkNotice"
                visible: overlayState.networkShown
                width: parent.width
                text: overlayState.networkText
            }

            // The video of a video call, else the avatar.
            ActiveCallVideoPanel {
                visible: overlayState.isVideo
                width: parent.width
                overlayState: overlayState
            }
            Rectangle {
                objectName: "callAvatar"
                visible: !overlayState.isVideo
                width: 96
                height: 96
                radius: 48
                anchors.horizontalCenter: parent.horizontalCenter
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: StatusTone.info }
                    GradientStop { position: 1.0; color: StatusTone.outbound }
                }
                QuorvexIcon {
                    anchors.centerIn: parent
                    name: "headset_agent"
                    size: 44
                    color: "#FFFFFF"
                }
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "callNumber"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: overlayState.number
                    textFormat: Text.PlainText
                    color: root.palette.text
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "callLabel"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: overlayState.label
                    textFormat: Text.PlainText
                    color: root.palette.textSecondary
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
            }

            // The call's state and the line, side by side when they fit.
            Grid {
                id: statePills
                anchors.horizontalCenter: parent.horizontalCenter
                columns: statusPill.implicitWidth + linePill.implicitWidth + 8 <= column.width ? 2 : 1
                spacing: 8
                horizontalItemAlignment: Grid.AlignHCenter
                StatusPill {
                    id: statusPill
                    objectName: "callStatusPill"
                    label: overlayState.statusText
                    tone: overlayState.statusTone
                    dot: true
                }
                StatusPill {
                    id: linePill
                    objectName: "linePill"
                    label: overlayState.lineText
                    tone: StatusTone.outbound
                    icon: "lock_open"
                }
            }
            // The record of the tones sent. Its line is kept from the start of the call, so
            // the first tone moves neither the controls nor the keypad under the pointer.
            Item {
                width: parent.width
                height: dtmfRecord.height
                Rectangle {
                    id: dtmfRecord
                    objectName: "dtmfRecord"
                    visible: overlayState.dtmfText !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, dtmfRecordText.implicitWidth + 24)
                    height: dtmfRecordText.implicitHeight + 12
                    radius: 8
                    color: root.palette.subtleFill
                    border.width: 1
                    border.color: root.palette.border
                    Text {
                        id: dtmfRecordText
                        objectName: "dtmfRecordText"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 24)
                        // The label's height even while nothing was sent.
                        text: overlayState.dtmfText !== "" ? overlayState.dtmfText : " "
                        textFormat: Text.PlainText
                        color: root.palette.textSecondary
                        font.pixelSize: 12
                        font.family: "monospace"
                        elide: Text.ElideLeft
                    }
                }
            }
            Text {
                id: crmLine
                objectName: "crmLine"
                visible: overlayState.crmShown
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: overlayState.crmText
                textFormat: Text.PlainText
                color: StatusTone.good
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.underline: crmHit.hovered
                wrapMode: Text.Wrap
                KeyTap {
                    id: crmHit
                    objectName: "crmLineTap"
                    ringRadius: 6
                    Accessible.name: crmLine.text
                    onClicked: root.openCrmNote()
                }
            }

            ActiveCallNetworkNotice {
                objectName: "networkNotice"
                visible: overlayState.networkShown
                width: parent.width
                text: overlayState.networkText
            }

            // The controls, spread evenly over as many columns as fit.
            Rectangle {
                objectName: "controlGrid"
                width: parent.width
                height: tiles.height + 28
                radius: 20
                color: root.palette.card
                border.width: 1
                border.color: root.palette.border
                Flow {
                    id: tiles
                    readonly property int columns: overlayState.gridColumns(visibleChildren.length, width)
                    readonly property real tileWidth: width / columns
                    x: 8
                    y: 14
                    width: parent.width - 16
                    spacing: 0
                    ActiveCallControlTile {
                        objectName: "muteTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: overlayState.isMuted ? "mic_off" : "mic"
                        label: overlayState.isMuted ? "Muted" : "Mute"
                        active: overlayState.isMuted
                        tone: StatusTone.critical
                        onTapped: overlayState.toggleMute()
                    }
                    ActiveCallControlTile {
                        objectName: "videoTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: overlayState.isCameraEnabled ? "videocam" : "videocam_off"
                        label: overlayState.isCameraEnabled ? "Cam ON" : "Video"
                        active: overlayState.isCameraEnabled
                        tone: StatusTone.info
                        onTapped: overlayState.toggleCamera()
                    }
                    ActiveCallControlTile {
                        objectName: "flipCamTile"
                        visible: overlayState.isVideo && overlayState.isCameraEnabled
                        width: visible ? tiles.tileWidth : 0
                        icon: "cameraswitch"
                        label: "Flip Cam"
                        tone: StatusTone.outbound
                        onTapped: overlayState.flipCamera()
                    }
                    ActiveCallControlTile {
                        objectName: "audioTile"
                        width: tiles.tileWidth
                        icon: "headset"
                        label: "Audio / BT"
                        active: overlayState.audioBluetooth
                        tone: StatusTone.info
                        onTapped: Sheets.open(SheetCatalog.AudioOutput, root.sheetHost, { controller: root.controller })
                    }
                    ActiveCallControlTile {
                        objectName: "holdTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: overlayState.isOnHold ? "play" : "pause"
                        label: overlayState.isOnHold ? "Resume" : "Hold"
                        active: overlayState.isOnHold
                        tone: StatusTone.warning
                        onTapped: overlayState.toggleHold()
                    }
                    ActiveCallControlTile {
                        objectName: "transferTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: "swap"
                        label: "Transfer / 3-Way"
                        active: overlayState.transferActive
                        tone: StatusTone.outbound
                        onTapped: overlayState.toggleTransferPanel()
                    }
                    ActiveCallControlTile {
                        objectName: "flipDeviceTile"
                        width: tiles.tileWidth
                        icon: "devices"
                        label: "Flip Device"
                        active: overlayState.callControlBusy
                        tone: StatusTone.accent
                        onTapped: overlayState.runCallControl(ActiveCallOverlayState.FlipDevice)
                    }
                    ActiveCallControlTile {
                        objectName: "parkTile"
                        width: tiles.tileWidth
                        icon: "local_parking"
                        label: "Park"
                        tone: StatusTone.warning
                        onTapped: overlayState.runCallControl(ActiveCallOverlayState.Park)
                    }
                    ActiveCallControlTile {
                        objectName: "aiCoachTile"
                        width: tiles.tileWidth
                        icon: "sparkle"
                        label: "AI Coach"
                        tone: StatusTone.accent
                        onTapped: Sheets.open(SheetCatalog.AiCopilot, root.sheetHost,
                                             { controller: root.controller, call: root.controller.call.activeCall })
                    }
                    ActiveCallControlTile {
                        objectName: "recordTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: overlayState.recordingActive ? "record_filled" : "record"
                        label: overlayState.recordingActive ? "Rec ON" : "Record"
                        active: overlayState.recordingActive
                        tone: StatusTone.critical
                        onTapped: overlayState.runCallControl(ActiveCallOverlayState.Record)
                    }
                    ActiveCallControlTile {
                        objectName: "dtmfTile"
                        toggles: true
                        width: tiles.tileWidth
                        icon: "dialpad"
                        label: "DTMF Pad"
                        active: overlayState.showDtmfPad
                        tone: StatusTone.info
                        onTapped: overlayState.toggleDtmfPad()
                    }
                    ActiveCallControlTile {
                        objectName: "crmNoteTile"
                        width: tiles.tileWidth
                        icon: "note_add"
                        label: "CRM Note"
                        tone: StatusTone.good
                        onTapped: root.openCrmNote()
                    }
                    ActiveCallControlTile {
                        objectName: "messagesTile"
                        width: tiles.tileWidth
                        icon: "chat"
                        label: "Text / WA"
                        tone: StatusTone.outbound
                        onTapped: root.sheetRequested(SheetCatalog.MessagesInbox,
                                                      { initialNumber: overlayState.number, initialName: overlayState.label })
                    }
                }
            }

            ActiveCallConsultStrip {
                visible: overlayState.consultShown
                width: parent.width
                overlayState: overlayState
            }
            ActiveCallTransferPanel {
                visible: overlayState.showTransferPanel
                width: parent.width
                overlayState: overlayState
            }
            ActiveCallMeetingStrip {
                visible: overlayState.meetingShown
                width: parent.width
                overlayState: overlayState
                sheetHost: root.sheetHost
            }
            ActiveCallDtmfPad {
                visible: overlayState.showDtmfPad
                width: parent.width
                overlayState: overlayState
            }

            ActiveCallNetworkNotice {
                objectName: "networkNotice"
                visible: overlayState.networkShown
                width: parent.width
                text: overlayState.networkText
            }
        }
    }

    // The hang-up button stands under the scrolling column, always in view: whatever the
    // column holds (panels, notices) and however short the window, ending the call needs
    // no scroll.
    // Drawn over the column with the overlay's own fill: the software renderer does not
    // clip shapes (icons) to a Flickable, so a scrolled icon could otherwise show here.
    Rectangle {
        id: footer
        objectName: "overlayFooter"
        color: root.color
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: hangupButton.height + 12 + 16
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            visible: scroller.contentHeight > scroller.height
            color: root.palette.border
        }
        FilledButton {
            id: hangupButton
            objectName: "hangupButton"
            KeyNavigation.tab: minimizeButton
            width: column.width
            x: column.x
            y: 12
            text: "End SIP Call"
            iconName: "call_end"
            fill: StatusTone.critical
            foreground: "#FFFFFF"
            onClicked: overlayState.hangup()
        }
    }
}
