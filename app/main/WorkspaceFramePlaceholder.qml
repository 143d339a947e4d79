import QtQuick
import Quorvex

// The signed-in frame until the workspace shell lands: who is signed in, and sign-out.
Rectangle {
    id: frame
    objectName: "workspaceShell"
    property QtObject controller: null
    readonly property var palette: QuorvexTheme.palette
    readonly property var user: controller ? controller.user : undefined
    color: palette.background

    PbxListCard {
        anchors.centerIn: parent
        width: Math.min(420, frame.width - 48)
        PbxRow {
            objectName: "workspaceUserRow"
            title: frame.user ? (frame.user.name || "") : ""
            subtitle: frame.user ? (frame.user.tenantName || "") : ""
            icon: "person"
            TextButton {
                objectName: "workspaceSignOut"
                text: "Sign out"
                foreground: StatusTone.critical
                onClicked: frame.controller.logoutForQml()
            }
        }
    }
}
