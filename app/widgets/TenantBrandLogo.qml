pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The tenant's logo from the web when it has a usable address; the brand mark otherwise,
// inside the white tile when the image cannot be loaded.
Item {
    id: logo
    property string logoUrl: ""
    property string label: "Quorvex"
    property real size: 52

    readonly property string address: UiKit.tenantLogoAddress(logoUrl)
    readonly property bool showsTile: address !== ""
    readonly property bool imageFailed: image.status === Image.Error

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    BrandMark {
        objectName: "tenantLogoMark"
        visible: !logo.showsTile
        size: logo.size
    }

    Rectangle {
        objectName: "tenantLogoTile"
        visible: logo.showsTile
        anchors.fill: parent
        radius: 0.24 * logo.size
        color: "white"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Accessible.role: Accessible.Graphic
        Accessible.name: logo.label

        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: 0.1 * logo.size
            clip: true

            Image {
                id: image
                objectName: "tenantLogoImage"
                anchors.fill: parent
                source: logo.address
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: true
                visible: status === Image.Ready
                sourceSize.width: inner.width * 2
                sourceSize.height: inner.height * 2
            }
            BrandMark {
                objectName: "tenantLogoFallback"
                visible: logo.imageFailed
                size: Math.min(inner.width, inner.height)
            }
        }
    }
}
