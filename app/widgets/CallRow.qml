pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// One call record: who, missed, incoming or outgoing, when and how long, with a call-back
// button. The list that shows it places the call and opens the caller's sheet.
Item {
    id: row
    required property cdrRecord record
    // The call-back button: the number and the name as label, or null without a name.
    signal callRequested(string number, var label)
    signal openRequested(string number, string callId)

    readonly property var palette: QuorvexTheme.palette
    readonly property string number: CallRowRules.number(record)
    readonly property bool missed: CallRowRules.missed(record)
    readonly property string name: CallRowRules.name(record)
    readonly property string initial: CallRowRules.initial(record)
    readonly property color tone: missed ? StatusTone.critical : palette.accent

    width: parent ? parent.width : 360
    implicitHeight: 64

    KeyTap {
        objectName: "callRowTap"
        Accessible.name: (row.name !== "" ? row.name : row.number) + ", " + CallRowRules.subtitle(row.record)
        onClicked: row.openRequested(row.number, row.record.id)
    }
    Rectangle {
        id: avatar
        x: 14
        width: 40; height: 40; radius: 20
        anchors.verticalCenter: parent.verticalCenter
        color: StatusTone.tint(row.tone, 0.12)
        Text {
            anchors.centerIn: parent
            visible: row.initial !== ""
            text: row.initial
            textFormat: Text.PlainText
            color: row.tone
            font.pixelSize: 13
            font.weight: Font.ExtraBold
        }
        QuorvexIcon { anchors.centerIn: parent; visible: row.initial === ""; name: "person"; size: 20; color: row.tone }
    }
    Column {
        x: avatar.x + avatar.width + 12
        width: callBack.x - x - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "callRowTitle"
            width: parent.width
            text: row.name !== "" ? row.name : row.number
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.missed ? StatusTone.critical : row.palette.text
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Row {
            width: parent.width
            spacing: 4
            QuorvexIcon {
                name: CallRowRules.directionIcon(row.record)
                size: 14
                color: row.missed ? StatusTone.critical : row.palette.textMuted
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "callRowSubtitle"
                width: parent.width - 18
                text: CallRowRules.subtitle(row.record, CallRowRules.day)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.palette.textMuted
                font.pointSize: 12.5 * 0.75
            }
        }
    }
    B.AbstractButton {
        id: callBack
        objectName: "callRowCall"
        x: row.width - width - 8
        width: 40; height: 40
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: "Call " + row.number
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: callBack.clicked()
        Keys.onEnterPressed: callBack.clicked()
        onClicked: row.callRequested(row.number, row.name !== "" ? row.name : null)
        background: Rectangle {
            radius: 20
            color: StatusTone.tint(StatusTone.good, callBack.down ? 0.22 : 0.12)
            FocusRing { shown: callBack.visualFocus; radius: 20 }
        }
        contentItem: Item { QuorvexIcon { anchors.centerIn: parent; name: "phone"; size: 20; color: StatusTone.good } }
        HoverToolTip { owner: callBack; shown: callBack.hovered; text: "Call " + row.number }
    }
}
