pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A small status label in one colour: 12 % fill, 28 % border, full-colour text. A pill
// with a tap action is a control: Tab reaches it, Enter, Return or Space run the action.
Rectangle {
    id: pill
    required property string label
    property color tone: StatusTone.info
    property string icon: ""
    property bool dot: false
    // A function run on tap; null keeps the pill a label.
    property var tapAction: null

    implicitWidth: content.lead + labelText.implicitWidth + 20
    implicitHeight: content.implicitHeight + 8
    radius: height / 2
    color: StatusTone.tint(tone, 0.12)
    border.width: 1
    border.color: StatusTone.tint(tone, 0.28)

    KeyTap {
        objectName: pill.objectName !== "" ? pill.objectName + "Tap" : "statusPillTap"
        visible: typeof pill.tapAction === "function"
        enabled: visible
        ringRadius: pill.radius + 3
        ringInset: -3
        Accessible.name: pill.label
        onClicked: pill.tapAction()
    }

    Row {
        id: content
        // The dot or icon with its gap; the label takes what is left and is cut there.
        readonly property real lead: pill.dot ? 13 : (pill.icon !== "" ? 18 : 0)
        anchors.centerIn: parent
        spacing: 0
        Rectangle {
            objectName: "statusPillDot"
            visible: pill.dot
            width: 7
            height: 7
            radius: 3.5
            color: pill.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { visible: pill.dot; width: 6; height: 1 }
        QuorvexIcon {
            objectName: "statusPillIcon"
            visible: !pill.dot && pill.icon !== ""
            name: pill.icon
            size: 13
            color: pill.tone
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { visible: !pill.dot && pill.icon !== ""; width: 5; height: 1 }
        Text {
            id: labelText
            objectName: "statusPillLabel"
            width: Math.max(0, Math.min(implicitWidth, pill.width - 20 - content.lead))
            text: pill.label
            textFormat: Text.PlainText
            color: pill.tone
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.3
            elide: Text.ElideRight
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
            // A label pill reads as text; a pill with an action reads as its button.
            Accessible.role: Accessible.StaticText
            Accessible.name: pill.label
            Accessible.ignored: typeof pill.tapAction === "function"
        }
    }
}
