pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// "Use another extension": the extensions held when it opened, each with its busy lamp;
// a tap re-registers as that extension.
BottomSheet {
    id: sheet
    objectName: "extensionSwitcher"
    required property DialerTabState dialer

    Column {
        width: sheet.width
        leftPadding: 20
        rightPadding: 20
        topPadding: 4
        bottomPadding: 20
        spacing: 0
        Text {
            text: "Use another extension"
            textFormat: Text.PlainText
            color: sheet.palette.text
            font.pixelSize: 17
            font.weight: Font.ExtraBold
        }
        Text {
            text: "Only extensions you are allowed to use are listed."
            textFormat: Text.PlainText
            color: sheet.palette.textSecondary
            font.pixelSize: 13
        }
        Item { width: 1; height: 14 }
        // As high as the rows need, scrolling once they would pass the sheet's limit.
        Flickable {
            width: sheet.width - 40
            height: Math.min(rows.height, (sheet.parent ? sheet.parent.height * 0.92 : 800) - 110)
            contentHeight: rows.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
        Column {
            id: rows
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.dialer.switcherExtensions
                delegate: Rectangle {
                    id: ext
                    objectName: "switcherRow"
                    required property string extensionNumber
                    required property string callerIdName
                    required property string domain
                    readonly property bool registered: extensionNumber === sheet.dialer.registeredExtension
                    readonly property string status: sheet.dialer.switcherStatus(extensionNumber, sheet.dialer.revision)
                    width: parent.width
                    height: 60
                    radius: 14
                    color: registered ? StatusTone.tint(StatusTone.info, 0.08) : sheet.palette.subtleFill
                    border.width: registered ? 1.5 : 1
                    border.color: registered ? StatusTone.info : sheet.palette.border
                    KeyTap {
                        objectName: "switcherRowTap"
                        ringRadius: 14
                        ringInset: 0
                        Accessible.name: "Ext " + ext.extensionNumber + ", " + ext.callerIdName
                        Accessible.description: ext.status
                        onClicked: {
                            sheet.dialer.chooseExtension(ext.extensionNumber);
                            sheet.close();
                        }
                    }
                    Rectangle {
                        id: badge
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40; height: 40; radius: 20
                        color: StatusTone.tint(StatusTone.info, 0.14)
                        Text {
                            anchors.centerIn: parent
                            text: ext.extensionNumber
                            textFormat: Text.PlainText
                            color: StatusTone.info
                            font.pixelSize: 12
                            font.weight: Font.ExtraBold
                        }
                    }
                    Column {
                        x: badge.x + badge.width + 12
                        width: trailing.x - x - 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Text {
                            objectName: "switcherTitle"
                            width: parent.width
                            text: "Ext " + ext.extensionNumber + " • " + ext.callerIdName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: sheet.palette.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        Row {
                            width: parent.width
                            spacing: 6
                            Rectangle {
                                objectName: "switcherLamp"
                                width: 8; height: 8; radius: 4
                                anchors.verticalCenter: parent.verticalCenter
                                color: DialerRules.blfLampColor(ext.status)
                            }
                            Text {
                                width: parent.width - 14
                                text: ext.status + " • " + ext.domain
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: sheet.palette.textSecondary
                                font.pixelSize: 12
                            }
                        }
                    }
                    Item {
                        id: trailing
                        x: parent.width - width - 12
                        width: ext.registered ? pill.width : 20
                        height: parent.height
                        StatusPill {
                            id: pill
                            objectName: "switcherRegistered"
                            visible: ext.registered
                            anchors.verticalCenter: parent.verticalCenter
                            label: "REGISTERED"
                            tone: StatusTone.good
                            dot: true
                        }
                        QuorvexIcon {
                            visible: !ext.registered
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            size: 20
                            color: sheet.palette.textMuted
                        }
                    }
                }
            }
        }
        }
    }
}
