pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as B
import Quorvex

// A modal sheet that rises from the bottom of the window, with a drag handle: dragging it
// down far enough (or flicking) closes the sheet. Top corners radius 24.
B.Popup {
    id: sheet
    objectName: "bottomSheet"
    default property alias content: body.data
    property real maxWidth: 640
    property real dragOffset: 0
    readonly property var palette: QuorvexTheme.palette

    function closeSheet() { sheet.close(); }

    parent: Overlay.overlay
    modal: true
    // Takes the keyboard while open, so Escape closes it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(parent.width, maxWidth) : maxWidth
    height: Math.min(implicitHeight, parent ? parent.height * 0.92 : implicitHeight)
    implicitHeight: handleArea.height + body.childrenRect.height + 24
    x: parent ? (parent.width - width) / 2 : 0
    y: (parent ? parent.height - height : 0) + dragOffset

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    enter: Transition {
        NumberAnimation { property: "dragOffset"; from: sheet.height; to: 0; duration: UiTiming.sheetRise; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "dragOffset"; to: sheet.height; duration: UiTiming.sheetFall; easing.type: Easing.InCubic }
    }
    onClosed: dragOffset = 0

    background: Item {
        // Closing from inside (SheetHeader) looks for closeSheet up the parent chain.
        function closeSheet() { sheet.close(); }
        Rectangle {
            anchors.fill: parent
            radius: QuorvexTheme.current.sheetRadius
            color: QuorvexTheme.current.sheetBackground
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: QuorvexTheme.current.sheetRadius
            color: QuorvexTheme.current.sheetBackground
        }
    }

    contentItem: Item {
        function closeSheet() { sheet.close(); }
        Item {
            id: handleArea
            objectName: "bottomSheetHandle"
            width: parent.width
            height: 24
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: sheet.palette.border
            }
            DragHandler {
                id: drag
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return;
                    if (sheet.dragOffset > sheet.height * 0.25 || centroid.velocity.y > 900)
                        sheet.close();
                    else
                        settle.start();
                }
            }
            NumberAnimation { id: settle; target: sheet; property: "dragOffset"; to: 0; duration: UiTiming.sheetSettle }
        }
        Item {
            id: body
            anchors.top: handleArea.bottom
            width: parent.width
            height: parent.height - handleArea.height
        }
    }
}
