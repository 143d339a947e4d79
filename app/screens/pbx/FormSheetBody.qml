pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The body of an administration form sheet: the header with its close button, the field
// groups scrolling between it and the footer (they give way first when room is short), and
// the footer with the problem text in red over the submit button, which reads "Saving…"
// and is disabled while a write is out. The footer stays above an on-screen keyboard.
Item {
    id: body
    required property string title
    property string subtitle: ""
    property string submitLabel: ""
    // What the button reads while the write is out.
    property string busyLabel: "Saving…"
    property color submitTone: StatusTone.info
    property string submitIcon: ""
    property bool saving: false
    property string error: ""
    // The height the sheet may take at most.
    property real room: 600
    default property alias groups: column.data
    signal submit()

    readonly property var palette: QuorvexTheme.palette
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    width: parent ? parent.width : implicitWidth
    implicitWidth: 480
    implicitHeight: header.height + scroller.height + footer.height + body.keyboardHeight

    // A control reached with Tab is scrolled into view.
    Connections {
        target: body.Window.window
        function onActiveFocusItemChanged() {
            const item = body.Window.activeFocusItem;
            for (let p = item; p; p = p.parent) {
                if (p === column) {
                    UiKit.reveal(item);
                    return;
                }
            }
        }
    }

    SheetHeader {
        id: header
        objectName: "formSheetHeader"
        title: body.title
        subtitle: body.subtitle
    }

    Flickable {
        id: scroller
        objectName: "formSheetScroll"
        anchors.top: header.bottom
        width: body.width
        height: Math.max(0, Math.min(column.implicitHeight, body.room - header.height - footer.height - body.keyboardHeight))
        contentHeight: column.implicitHeight
        clip: true
        // Drawn through a layer of its own size: the software renderer (offscreen, remote
        // desktops) draws the icons' shapes over everything else, past any clip.
        layer.enabled: true
        boundsBehavior: Flickable.StopAtBounds
        B.ScrollBar.vertical: B.ScrollBar {}

        // The layer's ground: without it the layer reads as black under the software renderer.
        Rectangle {
            z: -1
            width: scroller.width
            height: Math.max(scroller.height, scroller.contentHeight)
            color: QuorvexTheme.current.sheetBackground
        }

        Column {
            id: column
            x: 20
            width: scroller.width - 40
            topPadding: 12
            bottomPadding: 4
            spacing: 0
        }
    }

    Rectangle {
        id: footer
        objectName: "formSheetFooter"
        anchors.top: scroller.bottom
        width: body.width
        height: footerColumn.implicitHeight
        color: "transparent"
        Rectangle {
            width: parent.width
            height: 1
            color: body.palette.border
        }
        Column {
            id: footerColumn
            x: 20
            width: parent.width - 40
            topPadding: 12
            bottomPadding: 16
            spacing: 8
            Text {
                objectName: "formSheetError"
                // Spoken as it appears.
                Accessible.role: Accessible.Notification
                Accessible.name: text
                visible: body.error !== ""
                width: parent.width
                text: body.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: StatusTone.critical
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            FilledButton {
                objectName: "formSheetSubmit"
                width: parent.width
                topPadding: 15
                bottomPadding: 15
                fill: body.submitTone
                foreground: StatusTone.onTone(body.submitTone)
                focusRingColor: foreground
                iconName: body.submitIcon
                text: body.saving ? body.busyLabel : body.submitLabel
                enabled: !body.saving
                onClicked: body.submit()
            }
        }
    }
}
