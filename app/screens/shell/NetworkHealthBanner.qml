pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The network health strip: nothing while the network is fine; otherwise the warning's
// title and detail with its signal bars, red when offline, amber when reconnecting or slow.
Rectangle {
    id: banner
    objectName: "networkHealthBanner"
    required property WorkspaceShellState shellState

    readonly property color tone: shellState.networkTone

    visible: shellState.networkShown
    implicitHeight: visible ? content.implicitHeight + 16 : 0
    color: StatusTone.tint(tone, 0.14)
    // Read out as it changes.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: shellState.networkTitle + ". " + shellState.networkDetail

    // It stands under the page: its edge is on the page's side.
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: StatusTone.tint(banner.tone, 0.35)
    }

    Item {
        id: content
        x: 14
        y: 8
        width: banner.width - 28
        implicitHeight: Math.max(texts.implicitHeight, 18)
        height: implicitHeight

        QuorvexIcon {
            id: glyph
            objectName: "networkHealthIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: banner.shellState.networkIcon
            size: 18
            color: banner.tone
        }
        Column {
            id: texts
            anchors.left: glyph.right
            anchors.leftMargin: 10
            anchors.right: bars.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                objectName: "networkHealthTitle"
                width: parent.width
                text: banner.shellState.networkTitle
                textFormat: Text.PlainText
                color: banner.tone
                font.pixelSize: 13
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "networkHealthDetail"
                width: parent.width
                visible: text !== ""
                text: banner.shellState.networkDetail
                textFormat: Text.PlainText
                color: QuorvexTheme.palette.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        SignalBarsIndicator {
            id: bars
            objectName: "networkSignalBars"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            bars: banner.shellState.networkBars
            color: banner.tone
        }
    }
}
