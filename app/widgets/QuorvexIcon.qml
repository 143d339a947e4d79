pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quorvex

// A line icon of the kit's one table (IconCatalog), drawn at `size` in the middle of the
// item. An unknown name draws nothing; a "_filled" name fills its shapes too.
Item {
    id: icon
    property string name: ""
    property real size: 20
    property color color: "black"
    property real strokeWidth: 2
    readonly property string pathData: IconCatalog.path(name)

    implicitWidth: size
    implicitHeight: size

    Shape {
        objectName: "iconShape"
        width: icon.size
        height: icon.size
        anchors.centerIn: parent
        visible: icon.pathData !== ""
        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.strokeWidth
            fillColor: IconCatalog.filled(icon.name) ? icon.color : "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            scale: Qt.size(icon.size / 24, icon.size / 24)
            PathSvg { path: icon.pathData }
        }
    }
}
