import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1180
    height: 780
    minimumWidth: 720
    minimumHeight: 560
    visible: true
    title: "Quorvex"

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            objectName: "appName"
            text: "Quorvex Workspace"
            font.pixelSize: 28
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            objectName: "appVersion"
            text: Qt.application.version
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
