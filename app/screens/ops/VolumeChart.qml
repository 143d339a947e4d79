pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The inbound-versus-outbound columns, one per point in the series order, all of equal
// width: the point's total, two bottom-aligned bars (inbound, outbound) scaled to the
// largest count, and the point's label. Drawn from the state's list model of bars.
Item {
    id: chart
    objectName: "volumeChart"
    required property ReportsTabState reports
    readonly property var palette: QuorvexTheme.palette
    readonly property real labelRoom: 16
    readonly property real totalRoom: 16

    implicitHeight: 160

    Row {
        anchors.fill: parent
        Repeater {
            id: columns
            model: chart.reports.volume
            delegate: Item {
                id: point
                required property string label
                required property int inbound
                required property int outbound
                objectName: "volumeColumn"
                width: chart.width / Math.max(1, columns.count)
                height: chart.height
                readonly property real barArea: height - chart.labelRoom - chart.totalRoom - 4

                Text {
                    objectName: "volumeTotal"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 0
                    text: String(point.inbound + point.outbound)
                    textFormat: Text.PlainText
                    color: chart.palette.textMuted
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: chart.totalRoom + 2
                    height: point.barArea
                    spacing: 3
                    Repeater {
                        model: [{ value: point.inbound, tone: StatusTone.info, name: "inboundBar" },
                                { value: point.outbound, tone: StatusTone.outbound, name: "outboundBar" }]
                        delegate: Item {
                            id: bar
                            required property var modelData
                            objectName: bar.modelData.name
                            width: 11
                            height: point.barArea * ReportsRules.barFraction(bar.modelData.value, chart.reports.chartScale)
                            anchors.bottom: parent.bottom
                            clip: true
                            // Rounded at the top only.
                            Rectangle { width: parent.width; height: parent.height + 4; radius: 4; color: bar.modelData.tone }
                        }
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: point.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: chart.palette.textSecondary
                    font.pixelSize: 10
                }
            }
        }
    }
}
