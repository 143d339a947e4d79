pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The filled button of the polish step: at least 64 x 48, corner radius 14, label 15 px bold.
B.Button {
    id: control
    property color fill: QuorvexTheme.current.primary
    property color foreground: QuorvexTheme.current.onPrimary
    property string iconName: ""
    // The keyboard focus ring; white on a coloured bar.
    property color focusRingColor: QuorvexTheme.palette.accent

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(QuorvexTheme.current.buttonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 20
    rightPadding: 20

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
                color: control.foreground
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
        color: control.fill
        opacity: control.enabled ? (control.down ? 0.85 : 1.0) : 0.45
    }
}
