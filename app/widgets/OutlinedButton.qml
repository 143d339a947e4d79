pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The outlined button of the polish step: 1-px outline in the border role.
B.Button {
    id: control
    property color foreground: QuorvexTheme.current.primary
    property string iconName: ""
    // The keyboard focus ring; white on a coloured bar.
    property color focusRingColor: QuorvexTheme.palette.accent
    property color iconColor: foreground

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(QuorvexTheme.current.buttonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16

    // The icon and label stand together in the middle, however wide the button is.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        implicitWidth: (icon.visible ? icon.width + row.spacing : 0) + label.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: 8
            x: Math.max(0, (parent.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            QuorvexIcon {
                id: icon
                objectName: "buttonIcon"
                visible: control.iconName !== ""
                name: control.iconName
                size: 18
                color: control.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                objectName: "buttonLabel"
                // As wide as the label, cut only when the button is narrower.
                width: Math.min(implicitWidth, row.parent.width - (icon.visible ? icon.width + row.spacing : 0))
                text: control.text
                textFormat: Text.PlainText
                color: control.foreground
                font.pixelSize: 15
                font.weight: UiKit.faceWeight(Font.Bold)
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        FocusRing { shown: control.visualFocus; radius: QuorvexTheme.current.buttonRadius + 3; inset: -3; color: control.focusRingColor }
        radius: QuorvexTheme.current.buttonRadius
        color: control.down ? QuorvexTheme.palette.subtleFill : "transparent"
        border.width: 1
        border.color: QuorvexTheme.current.outlinedBorder
        opacity: control.enabled ? 1.0 : 0.45
    }
}
