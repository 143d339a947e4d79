import QtQuick
import Quorvex

// The signed-out phase until the sign-in screen lands.
Rectangle {
    id: screen
    objectName: "authScreen"
    property QtObject controller: null
    readonly property var palette: QuorvexTheme.palette
    color: palette.background

    Column {
        anchors.centerIn: parent
        width: Math.min(380, screen.width - 48)
        spacing: 12
        TenantBrandLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 52
            logoUrl: (screen.controller && screen.controller.rememberedLogoUrl) || ""
            label: (screen.controller && screen.controller.rememberedCompany) || "Quorvex"
        }
        Text {
            objectName: "appName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Quorvex Workspace"
            textFormat: Text.PlainText
            color: screen.palette.text
            font.pixelSize: 28
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "signedOutCompany"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: (screen.controller && screen.controller.rememberedCompany) || ""
            textFormat: Text.PlainText
            color: screen.palette.textSecondary
            font.pixelSize: 15
        }
        Text {
            objectName: "appVersion"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Version " + Qt.application.version
            textFormat: Text.PlainText
            color: screen.palette.textMuted
            font.pixelSize: 12
        }
    }
}
