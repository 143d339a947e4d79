pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quorvex

// One list row: tinted badge (text or icon), title, subtitle, trailing items, optional tap.
// With a tap action the whole row is one control: Tab reaches it (before its trailing
// items), Enter, Return or Space run the action, and a focus ring shows while it has the
// keyboard. `accessibleRole` and `accessibleChecked` let a row stand for a switch.
Item {
    id: row
    required property string title
    required property string subtitle
    property string badgeText: ""
    property string icon: "info"
    property color accent: QuorvexTheme.palette.accent
    property var subtitleColor: undefined
    default property alias trailing: trailingRow.data
    // A function run on tap; null makes the row inert.
    property var tapAction: null
    property int accessibleRole: Accessible.Button
    property bool accessibleCheckable: false
    property bool accessibleChecked: false
    property string accessibleDescription: subtitle
    readonly property alias keyTarget: tap

    readonly property var palette: QuorvexTheme.palette
    // Only trailing elements that show count: a row whose actions are all hidden keeps its chevron.
    readonly property bool hasTrailing: trailingRow.visibleChildren.length > 0
    readonly property bool showsChevron: !hasTrailing && acts
    readonly property bool acts: typeof tapAction === "function"

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: Math.max(44, texts.implicitHeight) + 24

    // The rounding of the press highlight's corners, so that in a rounded card it stays
    // inside the card's shape (the card sets them on its first and last row).
    property real topRadius: 0
    property real bottomRadius: 0
    readonly property real drawnTopRadius: Math.min(topRadius, height / 2)
    readonly property real drawnBottomRadius: Math.min(bottomRadius, height / 2)

    Shape {
        objectName: "pbxRowPressed"
        anchors.fill: parent
        visible: tap.down && typeof row.tapAction === "function"
        ShapePath {
            strokeColor: "transparent"
            fillColor: StatusTone.tint(row.palette.text, 0.06)
            startX: row.drawnTopRadius
            startY: 0
            PathLine { x: row.width - row.drawnTopRadius; y: 0 }
            PathArc { x: row.width; y: row.drawnTopRadius; radiusX: row.drawnTopRadius; radiusY: row.drawnTopRadius }
            PathLine { x: row.width; y: row.height - row.drawnBottomRadius }
            PathArc { x: row.width - row.drawnBottomRadius; y: row.height; radiusX: row.drawnBottomRadius; radiusY: row.drawnBottomRadius }
            PathLine { x: row.drawnBottomRadius; y: row.height }
            PathArc { x: 0; y: row.height - row.drawnBottomRadius; radiusX: row.drawnBottomRadius; radiusY: row.drawnBottomRadius }
            PathLine { x: 0; y: row.drawnTopRadius }
            PathArc { x: row.drawnTopRadius; y: 0; radiusX: row.drawnTopRadius; radiusY: row.drawnTopRadius }
        }
    }

    KeyTap {
        id: tap
        objectName: row.objectName !== "" ? row.objectName + "Tap" : "pbxRowTap"
        enabled: row.acts
        // An inert row is no button for a screen reader: its texts read instead.
        Accessible.ignored: !row.acts
        // Inside a rounded card the ring keeps to the card's corners.
        ringRadius: Math.max(10, Math.max(row.topRadius, row.bottomRadius) - 3)
        Accessible.role: row.accessibleRole
        Accessible.name: row.title
        // The badge (an extension's number) is part of what the row says.
        Accessible.description: row.badgeText === "" ? row.accessibleDescription
                              : row.accessibleDescription === "" ? row.badgeText
                              : row.badgeText + ", " + row.accessibleDescription
        accessibleCheckable: row.accessibleCheckable
        accessibleChecked: row.accessibleChecked
        onClicked: row.tapAction()
    }

    Rectangle {
        id: badge
        objectName: "pbxRowBadge"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 12
        color: StatusTone.tint(row.accent, 0.12)

        Text {
            objectName: "pbxRowBadgeText"
            visible: row.badgeText !== ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: row.acts
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            text: row.badgeText
            textFormat: Text.PlainText
            color: row.accent
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        QuorvexIcon {
            objectName: "pbxRowIcon"
            visible: row.badgeText === ""
            anchors.centerIn: parent
            name: row.icon
            size: 20
            color: row.accent
        }
    }

    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.right: trailingRow.left
        anchors.rightMargin: row.hasTrailing ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        // Without an action the row is text; with one, its button reads title and subtitle.
        Text {
            objectName: "pbxRowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: row.acts
            color: row.palette.text
            font.pixelSize: 15
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "pbxRowSubtitle"
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: row.acts || text === ""
            color: row.subtitleColor !== undefined ? row.subtitleColor : row.palette.textSecondary
            font.pointSize: 12.5 * 0.75
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
    }

    Row {
        id: trailingRow
        anchors.right: chevron.visible ? chevron.left : parent.right
        anchors.rightMargin: chevron.visible ? 0 : 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }

    QuorvexIcon {
        id: chevron
        objectName: "pbxRowChevron"
        visible: row.showsChevron
        anchors.right: parent.right
        anchors.rightMargin: 8 + 6
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: visible ? 20 : 0
        color: row.palette.textMuted
    }
}
