pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The signed-in frame until the workspace shell lands: who is signed in, and sign-out.
Rectangle {
    id: frame
    objectName: "workspaceShell"
    required property QuorvexController controller
    readonly property var palette: QuorvexTheme.palette
    color: palette.background

    WorkspaceFramePlaceholderState {
        id: frameState
        controller: frame.controller
    }

    PbxListCard {
        anchors.centerIn: parent
        width: Math.min(420, frame.width - 48)
        PbxRow {
            objectName: "workspaceUserRow"
            title: frameState.userName
            subtitle: frameState.tenantName
            icon: "person"
            TextButton {
                objectName: "workspaceSignOut"
                text: "Sign out"
                foreground: StatusTone.critical
                onClicked: frameState.signOut()
            }
        }
    }
}
