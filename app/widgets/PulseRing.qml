pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One ring of the splash: grows from 112 to 220 and fades out over one pulse.
Rectangle {
    property real phase: 0
    property real strength: 1
    property color tone: "white"
    objectName: "pulseRing"
    width: SplashMath.ringSide(phase)
    height: width
    radius: 0.3 * width
    color: "transparent"
    border.width: 2
    border.color: StatusTone.tint(tone, SplashMath.ringOpacity(phase, strength))
}
