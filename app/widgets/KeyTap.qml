pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The tap target of a row, a pill or a line of text: it covers its parent and takes the
// press there, and the keyboard reaches it in Tab order and acts with Enter, Return or
// Space. While the keyboard has it, it shows the focus ring and keeps itself in view in
// the page that scrolls it. Declare it before the parent's other controls (trailing
// buttons), so they stay on top for the mouse and come after it for Tab.
// An AccessibleButton, so that a row that stands for a switch, a tab or a choice reports
// its role and state (PbxRow's `accessibleRole`).
AccessibleButton {
    id: tap
    property real ringRadius: 12
    property real ringInset: 2
    property color ringColor: QuorvexTheme.palette.accent

    anchors.fill: parent
    hoverEnabled: true
    // Tab only: a press with the mouse leaves the keys where they were (the dialer's digits).
    focusPolicy: Qt.TabFocus
    padding: 0
    Accessible.role: Accessible.Button
    // In a list, the neighbouring row is laid out and in order before Tab leaves.
    Keys.onTabPressed: function (event) { UiKit.prepareTab(tap); event.accepted = false; }
    Keys.onBacktabPressed: function (event) { UiKit.prepareTab(tap); event.accepted = false; }
    Keys.onReturnPressed: tap.clicked()
    Keys.onEnterPressed: tap.clicked()
    onVisualFocusChanged: if (visualFocus) UiKit.reveal(tap)

    contentItem: Item {}
    background: FocusRing {
        shown: tap.visualFocus
        radius: tap.ringRadius
        inset: tap.ringInset
        color: tap.ringColor
    }
}
