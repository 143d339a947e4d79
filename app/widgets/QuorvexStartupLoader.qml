pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The start-up splash: animated mark with rings, product lines, the feature card and chips,
// a progress bar that fills in the progress time, the start-up stage and the encryption line.
// Fixed dark colours in both themes. Only shows; no controls.
Rectangle {
    id: splash
    objectName: "startupLoader"
    property var stage: undefined
    // The SIP connection the calls will use, as the lines about encryption describe it.
    property string signalingUrl: ""

    readonly property bool reduced: ReduceMotion.reduced
    // The three clocks, 0 to 1, each driven by its animation below.
    property real pulse
    property real intro
    property real progressClock

    readonly property real p: SplashMath.progress(progressClock, reduced)
    readonly property int featureIndex: SplashMath.featureIndex(p)
    readonly property int percent: SplashMath.percent(p)
    readonly property var features: [
        { icon: "phone", title: "HD Voice & Video Calls", subtitle: SipLinkText.splashCallsSubtitle(splash.signalingUrl), chipLabel: "HD Calls", color: "#38BDF8" },
        { icon: "robot", title: "AI Voice Receptionist", subtitle: "24/7 Multilingual · Urdu, Arabic & English", chipLabel: "AI Voice", color: "#A78BFA" },
        { icon: "psychology", title: "AI Transcripts & QA Score", subtitle: "Real-Time Sentiment & Per-Company Call QA", chipLabel: "AI QA", color: "#34D399" },
        { icon: "sync", title: "Automated CRM & Live Ops", subtitle: "Instant CRM Logging, Queue SLA & Coaching", chipLabel: "CRM Sync", color: "#FBBF24" }
    ]
    readonly property color c: features[featureIndex].color
    readonly property string stageText: (stage === undefined || stage === null || stage === "") ? "Starting…" : String(stage)

    // A shade under fully opaque (less than one level of 255 shows through), so the page is
    // drawn with the blended fills above it: an opaque fill would be one more pipeline for
    // the renderer to build before the first frame.
    color: "#FE070D1D"

    NumberAnimation on pulse {
        from: 0; to: 1
        duration: UiTiming.splashPulse
        loops: Animation.Infinite
        running: !splash.reduced
    }
    NumberAnimation on intro { from: 0; to: 1; duration: UiTiming.splashIntro }
    NumberAnimation on progressClock { from: 0; to: 1; duration: UiTiming.splashProgress }

    // Background: radial gradient a little above the middle, easing towards its new colours.
    // Drawn as a disc of coloured vertices (GradientFill); past its rim the page colour is the
    // gradient's last stop. Both discs reach past the screen's edges, which are the window's:
    // nothing is cut (a cut costs the renderer a pipeline of its own for each material in it).
    Item {
        anchors.fill: parent
        GradientFill {
            id: backdrop
            objectName: "splashBackdrop"
            readonly property real radius: 0.95 * Math.min(splash.width, splash.height)
            property color inner: StatusTone.tint(splash.c, 0.22 * splash.intro)
            Behavior on inner { ColorAnimation { duration: 600 } }
            x: splash.width / 2 - radius
            y: splash.height / 2 - 0.28 * splash.height / 2 - radius
            width: 2 * radius
            height: 2 * radius
            startColor: inner
            middleColor: Qt.rgba(0x0E / 255, 0x1F / 255, 0x4D / 255, 0.72)
            middleAt: 0.5
            endColor: "#070D1D"
        }

        // Glow circling slowly in the lower right corner.
        GradientFill {
            objectName: "splashGlow"
            readonly property real dx: SplashMath.driftX(splash.pulse, splash.reduced)
            readonly property real dy: SplashMath.driftY(splash.pulse, splash.reduced)
            width: 240
            height: 240
            x: splash.width - width - (dx - 60)
            y: splash.height - height - (dy - 70)
            startColor: Qt.rgba(0x0E / 255, 0xA5 / 255, 0xE9 / 255, 0.14)
            endColor: "transparent"
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        // Cut only when there is something to cut: a short window.
        clip: interactive

        Column {
            id: content
            width: Math.min(400, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Item {
                id: markArea
                width: 224
                height: 224
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: splash.reduced ? 0 : 3
                    PulseRing {
                        required property int index
                        anchors.centerIn: parent
                        phase: SplashMath.wrapPhase(splash.pulse + [0, 0.33, 0.66][index])
                        strength: splash.intro
                        tone: [splash.c, "#0EA5E9", "#34D399"][index]
                    }
                }
                Item {
                    width: 112
                    height: 112
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: SplashMath.bob(splash.pulse, splash.reduced)
                    // A soft shadow in the feature colour.
                    Repeater {
                        model: 4
                        Rectangle {
                            required property int index
                            anchors.centerIn: parent
                            width: 112 + 4 + index * 10
                            height: width
                            radius: 32 + index * 5
                            color: StatusTone.tint(splash.c, 0.36 / (index + 2))
                        }
                    }
                    // The mark is its own rounded surface: nothing of it lies outside.
                    BrandMark {
                        objectName: "splashMark"
                        size: 112
                        progress: SplashMath.markProgress(splash.intro, splash.reduced)
                    }
                }
            }

            Item { width: 1; height: 6 }

            Column {
                id: texts
                objectName: "splashTexts"
                width: parent.width
                opacity: SplashMath.textOpacity(splash.intro)

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Quorvex"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 30
                    font.weight: UiKit.faceWeight(Font.ExtraBold)
                    font.letterSpacing: -0.6
                }
                Item { width: 1; height: 4 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "AI Cloud Softswitch · Calls, Transcripts & CRM"
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.72)
                    font.pointSize: 13.5 * 0.75
                    font.weight: UiKit.faceWeight(Font.Medium)
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 22 }

                Item {
                    id: cardHolder
                    width: parent.width
                    height: 70
                    Repeater {
                        model: splash.features
                        Rectangle {
                            id: card
                            required property int index
                            required property var modelData
                            readonly property bool current: index === splash.featureIndex
                            objectName: current ? "splashFeatureCard" : "splashFeatureCardHidden"
                            width: cardHolder.width
                            height: cardHolder.height
                            radius: 18
                            color: Qt.rgba(1, 1, 1, 0.06)
                            border.width: 1
                            border.color: StatusTone.tint(modelData.color, 0.42)
                            opacity: current ? 1 : 0
                            visible: opacity > 0
                            y: current ? 0 : (index > splash.featureIndex ? 0.16 * height : 0)
                            Behavior on opacity { NumberAnimation { duration: 380; easing.type: card.current ? Easing.OutCubic : Easing.InCubic } }
                            Behavior on y { NumberAnimation { duration: 380; easing.type: Easing.OutCubic } }

                            Rectangle {
                                id: tile
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                width: 42
                                height: 42
                                radius: 12
                                color: StatusTone.tint(card.modelData.color, 0.18)
                                QuorvexIcon {
                                    anchors.centerIn: parent
                                    name: card.modelData.icon
                                    size: 22
                                    color: card.modelData.color
                                }
                            }
                            Column {
                                anchors.left: tile.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: card.current ? "splashFeatureTitle" : ""
                                    width: parent.width
                                    text: card.modelData.title
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.pointSize: 14.5 * 0.75
                                    font.weight: UiKit.faceWeight(Font.Bold)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Text {
                                    width: parent.width
                                    text: card.modelData.subtitle
                                    textFormat: Text.PlainText
                                    color: Qt.rgba(1, 1, 1, 0.72)
                                    font.pixelSize: 12
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 14 }

                Flow {
                    id: chips
                    width: parent.width
                    spacing: 8
                    // Centre each line: the flow is as wide as its widest line allows.
                    leftPadding: Math.max(0, (width - chipsWidth) / 2)
                    readonly property real chipsWidth: {
                        let w = 0;
                        for (let i = 0; i < chipRepeater.count; ++i) {
                            const it = chipRepeater.itemAt(i);
                            if (it) w += it.width + (i > 0 ? 8 : 0);
                        }
                        return Math.min(w, width);
                    }
                    Repeater {
                        id: chipRepeater
                        model: splash.features
                        Rectangle {
                            id: chip
                            required property int index
                            required property var modelData
                            readonly property bool lit: index <= splash.featureIndex
                            readonly property bool ahead: index > splash.featureIndex
                            objectName: "splashChip" + index
                            width: chipRow.implicitWidth + 20
                            height: chipRow.implicitHeight + 10
                            radius: height / 2
                            color: index === splash.featureIndex ? StatusTone.tint(modelData.color, 0.22) : Qt.rgba(1, 1, 1, 0.05)
                            border.width: 1
                            border.color: ahead ? Qt.rgba(1, 1, 1, 0.12) : StatusTone.tint(modelData.color, 0.55)
                            // Every part of the chip's look eases over 300 ms.
                            Behavior on color { ColorAnimation { objectName: "splashChipEase"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1] } }
                            Behavior on border.color { ColorAnimation { objectName: "splashChipEase"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1] } }
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 5
                                QuorvexIcon {
                                    name: chip.modelData.icon
                                    size: 12
                                    strokeWidth: 2.4
                                    color: chip.ahead ? Qt.rgba(1, 1, 1, 0.38) : chip.modelData.color
                                    anchors.verticalCenter: parent.verticalCenter
                                    Behavior on color { ColorAnimation { objectName: "splashChipEase"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1] } }
                                }
                                Text {
                                    text: chip.modelData.chipLabel
                                    textFormat: Text.PlainText
                                    color: chip.ahead ? Qt.rgba(1, 1, 1, 0.54) : "white"
                                    font.pixelSize: 11
                                    font.weight: UiKit.faceWeight(Font.Bold)
                                    anchors.verticalCenter: parent.verticalCenter
                                    Behavior on color { ColorAnimation { objectName: "splashChipEase"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1] } }
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 22 }

                Row {
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        id: track
                        objectName: "splashTrack"
                        width: parent.width - percentText.width - 10
                        height: 6
                        radius: 3
                        color: Qt.rgba(1, 1, 1, 0.10)
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            objectName: "splashBar"
                            height: parent.height
                            radius: 3
                            width: parent.width * Math.max(0.04, splash.p)
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: "#0EA5E9" }
                                GradientStop { position: 1; color: splash.c }
                            }
                        }
                    }
                    Text {
                        id: percentText
                        objectName: "splashPercent"
                        width: 40
                        horizontalAlignment: Text.AlignRight
                        text: splash.percent + "%"
                        textFormat: Text.PlainText
                        color: splash.c
                        font.pixelSize: 12
                        font.weight: UiKit.faceWeight(Font.ExtraBold)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Item { width: 1; height: 10 }

                Text {
                    id: stageLine
                    objectName: "splashStage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    property string shown: splash.stageText
                    text: shown
                    textFormat: Text.PlainText
                    color: "#93C5FD"
                    font.pointSize: 12.5 * 0.75
                    font.weight: UiKit.faceWeight(Font.DemiBold)
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: shown
                    Connections {
                        target: splash
                        function onStageTextChanged() { stageSwap.restart(); }
                    }
                    SequentialAnimation {
                        id: stageSwap
                        NumberAnimation { target: stageLine; property: "opacity"; to: 0; duration: 125 }
                        PropertyAction { target: stageLine; property: "shown"; value: splash.stageText }
                        NumberAnimation { target: stageLine; property: "opacity"; to: 1; duration: 125 }
                    }
                }
                Item { width: 1; height: 20 }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    QuorvexIcon {
                        name: "lock"
                        size: 13
                        color: "#34D399"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "splashLockLine"
                        text: SipLinkText.splashLockLine(splash.signalingUrl)
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.62)
                        font.pointSize: 11.5 * 0.75
                        font.weight: UiKit.faceWeight(Font.DemiBold)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
