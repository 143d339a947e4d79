pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Tooltips in the inverse colours of the page, after a 500 ms wait.
B.ToolTip {
    id: tip
    delay: QuorvexTheme.current.tooltipDelay
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: QuorvexTheme.current.tooltipText
    }
    background: Rectangle {
        radius: QuorvexTheme.current.tooltipRadius
        color: QuorvexTheme.current.tooltipBackground
    }
}
