pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// A row that ends in a count badge (only above 0) and a chevron.
PbxRow {
    id: row
    title: ""
    subtitle: ""
    property int count: 0
    // The count is part of what the row says.
    accessibleDescription: count > 0 ? (subtitle !== "" ? countText.text + ", " + subtitle : countText.text) : subtitle

    Rectangle {
        objectName: row.objectName + "Count"
        visible: row.count > 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(22, countText.implicitWidth + 12)
        height: 22
        radius: 11
        color: StatusTone.critical
        Text {
            id: countText
            anchors.centerIn: parent
            text: row.count > 99 ? "99+" : String(row.count)
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 12
            font.weight: Font.Bold
        }
    }
    QuorvexIcon {
        visible: typeof row.tapAction === "function"
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 20
        color: row.palette.textMuted
    }
}
