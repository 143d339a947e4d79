pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The brand side of the sign-in screen over the deep blue gradient: the tenant's logo and
// name, and in the wide variant the headline and the feature lines.
Item {
    id: panel
    property bool wide: true
    property string logoUrl: ""
    property string company: ""

    implicitHeight: content.implicitHeight + (wide ? 48 : 28) + 32

    // The diagonal gradient, top-left to bottom-right, in coloured vertices (GradientFill):
    // no gradient shader of its own.
    GradientFill {
        objectName: "brandGradient"
        anchors.fill: parent
        radial: false
        startColor: "#070D1D"
        middleColor: "#0E1F4D"
        middleAt: 0.5
        endColor: "#1E3A8A"
    }

    Column {
        id: content
        x: 28
        width: panel.width - 56
        y: panel.wide ? Math.max(48, (panel.height - implicitHeight) / 2) : 28

        Row {
            spacing: 14
            width: parent.width
            TenantBrandLogo {
                objectName: "brandLogo"
                logoUrl: panel.logoUrl
                label: panel.company !== "" ? panel.company : "Quorvex"
                size: 52
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                width: parent.width - 66
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "brandCompany"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    text: panel.company !== "" ? panel.company : "Quorvex"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 26
                    font.weight: UiKit.faceWeight(Font.ExtraBold)
                    font.letterSpacing: -0.5
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    text: "Business phone system"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.70)
                    font.weight: UiKit.faceWeight(Font.Medium)
                    font.pixelSize: 14
                }
            }
        }

        Item { visible: panel.wide; width: 1; height: 40 }

        Text {
            objectName: "brandHeadline"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            visible: panel.wide
            width: parent.width
            text: "Your office phone,\nin your pocket."
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 38
            font.weight: UiKit.faceWeight(Font.ExtraBold)
            lineHeight: 1.15
            wrapMode: Text.Wrap
        }

        Item { visible: panel.wide; width: 1; height: 28 }

        Column {
            visible: panel.wide
            width: parent.width
            spacing: 14
            Repeater {
                model: [
                    { icon: "dialpad", text: "HD calls on your company number" },
                    { icon: "voicemail", text: "Visual voicemail and call history" },
                    { icon: "forward_to_inbox", text: "Forwarding, DND and transfers" },
                    { icon: "lock", text: "Encrypted with TLS and SRTP" }
                ]
                delegate: Row {
                    id: featureLine
                    required property var modelData
                    spacing: 12
                    QuorvexIcon {
                        name: featureLine.modelData.icon
                        size: 22
                        color: "#34D399"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: featureLine.modelData.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.pixelSize: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
