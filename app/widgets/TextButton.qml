pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The text button of the polish step: at least 48 x 44, label weight 600.
B.Button {
    id: control
    property color foreground: QuorvexTheme.current.primary
    property string iconName: ""
    // The keyboard focus ring; white on a coloured bar.
    property color focusRingColor: QuorvexTheme.palette.accent
    property int iconSize: 18
    property int labelAlignment: Qt.AlignHCenter

    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(QuorvexTheme.current.textButtonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    flat: true

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: 8
            x: control.labelAlignment === Qt.AlignLeft ? 0 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            QuorvexIcon {
                visible: control.iconName !== ""
                name: control.iconName
                size: control.iconSize
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: control.text !== ""
                text: control.text
                textFormat: Text.PlainText
                color: control.foreground
                font.pixelSize: 15
                font.weight: UiKit.faceWeight(Font.DemiBold)
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    opacity: enabled ? 1.0 : 0.45
    background: Rectangle {
        FocusRing { shown: control.visualFocus; radius: QuorvexTheme.current.buttonRadius + 3; inset: -3; color: control.focusRingColor }
        radius: QuorvexTheme.current.buttonRadius
        color: control.down || control.hovered ? StatusTone.tint(control.foreground, 0.08) : "transparent"
    }
}
