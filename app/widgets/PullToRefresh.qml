pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// Pull-to-refresh over a Flickable: pulling its top past `threshold` and letting go emits
// `refresh()`; the indicator spins while `refreshing` is true.
Item {
    id: pull
    objectName: "pullToRefresh"
    property Flickable flickable: null
    property real threshold: 72
    property bool refreshing: false
    property bool armed: false
    signal refresh()

    readonly property real pulled: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0

    anchors.top: flickable ? flickable.top : undefined
    anchors.horizontalCenter: flickable ? flickable.horizontalCenter : undefined
    width: 40
    height: 40
    z: 10

    Connections {
        target: pull.flickable
        function onVerticalOvershootChanged() {
            if (pull.flickable.dragging && pull.pulled >= pull.threshold)
                pull.armed = true;
        }
        function onDraggingChanged() {
            if (!pull.flickable.dragging && pull.armed) {
                pull.armed = false;
                if (!pull.refreshing)
                    pull.refresh();
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        visible: pull.refreshing || pull.pulled > 4
        width: 36
        height: 36
        radius: 18
        color: QuorvexTheme.palette.card
        border.width: 1
        border.color: QuorvexTheme.palette.border
        y: Math.min(pull.pulled, pull.threshold) / 2
        B.BusyIndicator {
            anchors.fill: parent
            anchors.margins: 4
            running: pull.refreshing
            visible: pull.refreshing
        }
        QuorvexIcon {
            anchors.centerIn: parent
            visible: !pull.refreshing
            name: "refresh"
            size: 18
            rotation: 360 * Math.min(1, pull.pulled / pull.threshold)
            color: pull.armed ? QuorvexTheme.palette.accent : QuorvexTheme.palette.textMuted
        }
    }
}
