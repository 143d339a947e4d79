pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// One KPI card: icon and title above the value and the caption.
Rectangle {
    id: kpi
    required property string title
    required property string value
    required property string caption
    required property color tone
    required property string icon
    readonly property var palette: QuorvexTheme.palette

    implicitHeight: body.implicitHeight + 24
    radius: 16
    color: palette.card
    border.width: 1
    border.color: palette.border

    Column {
        id: body
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        Row {
            width: parent.width
            spacing: 6
            QuorvexIcon { id: kpiIcon; name: kpi.icon; size: 16; color: kpi.tone; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width - kpiIcon.width - 6
                anchors.verticalCenter: parent.verticalCenter
                text: kpi.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: kpi.palette.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "kpiValue"
            width: parent.width
            text: kpi.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: kpi.palette.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "kpiCaption"
            width: parent.width
            text: kpi.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: kpi.palette.textMuted
            font.pixelSize: 11
        }
    }
}
