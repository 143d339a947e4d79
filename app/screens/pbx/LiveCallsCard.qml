pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The live-calls banner of the administration home: the count of calls in progress on a
// blue card that opens the wallboard.
Rectangle {
    id: card
    required property int liveCount
    required property string countLine
    signal activated()

    implicitHeight: 48 + 36
    radius: 22
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: StatusTone.info }
        GradientStop { position: 1.0; color: "#1E3A8A" }
    }

    KeyTap {
        objectName: "liveCallsCardTap"
        ringRadius: card.radius - 3
        ringColor: "#FFFFFF"
        Accessible.name: "Live calls"
        Accessible.description: card.countLine
        onClicked: card.activated()
    }

    Rectangle {
        id: badge
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        radius: 24
        color: "#FFFFFF"
        QuorvexIcon {
            anchors.centerIn: parent
            name: "radar"
            size: 24
            color: StatusTone.info
        }
        Rectangle {
            objectName: "liveCallsDot"
            visible: card.liveCount > 0
            x: parent.width - width + 1
            y: -1
            width: 12
            height: 12
            radius: 6
            color: StatusTone.good
            border.width: 2
            border.color: "#FFFFFF"
        }
    }

    Column {
        anchors.left: badge.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: "Live calls"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }
        Text {
            objectName: "liveCallsLine"
            width: parent.width
            text: card.countLine
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    QuorvexIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 22
        color: "#FFFFFF"
    }
}
