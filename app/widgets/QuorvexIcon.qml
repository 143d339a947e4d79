pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// Line icons drawn on a 24-unit grid, so no icon font is needed.
Item {
    id: icon
    property string name: ""
    property real size: 20
    property color color: "black"
    property real strokeWidth: 2

    readonly property var paths: ({
        "close": "M6 6L18 18M18 6L6 18",
        "check": "M5 12.5L10 17.5L19 7",
        "chevron_right": "M9 6L15 12L9 18",
        "copy": "M9 9h10v11H9zM5 15V4h10",
        "delete": "M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3",
        "lock": "M6 11h12v9H6zM8 11V8a4 4 0 0 1 8 0v3",
        "face": "M12 3a9 9 0 1 0 0.01 0zM9 10h0.01M15 10h0.01M8.5 15a4 4 0 0 0 7 0",
        "fingerprint": "M4 9a9 9 0 0 1 16 0M6 13a6 6 0 0 1 12 0v2M9 14a3 3 0 0 1 6 0v4M12 14v6",
        "phone": "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2",
        "robot": "M5 9h14v10H5zM12 5v4M9 13h0.01M15 13h0.01M9 16h6",
        "psychology": "M15 20v-3h2a2 2 0 0 0 2-2v-3l1.5-1-1.5-1a7 7 0 1 0-11 6v4M10 9a2 2 0 1 1 2 2",
        "sync": "M4 9h14l-3-3M20 15H6l3 3",
        "refresh": "M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5",
        "info": "M12 3a9 9 0 1 0 0.01 0zM12 11v6M12 7.5h0.01",
        "person": "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.fill: parent
        visible: icon.name !== "" && icon.paths[icon.name] !== undefined
        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            scale: Qt.size(icon.width / 24, icon.height / 24)
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
