pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import Quorvex

// The signed-out screen: sign-in (with the two-step round, biometrics and the reset
// dialog), company sign-up, and the confirmation of a linked QR sign-in code.
Item {
    id: screen
    objectName: "authScreen"
    required property QuorvexController controller

    readonly property var palette: QuorvexTheme.palette
    readonly property bool wide: AuthForm.isWideLayout(width)
    readonly property alias form: authForm
    readonly property alias formCard: formCard

    AuthScreenState {
        id: authForm
        controller: screen.controller
    }

    Connections {
        target: authForm
        function onQrConfirmationRequested() {
            if (!qrDialog.item)
                qrDialog.setSource("QrSignInDialog.qml", { form: authForm });
            (qrDialog.item as QrSignInDialog).ask();
        }
    }

    Component.onCompleted: {
        if (controller.rememberedEmail !== "")
            formCard.emailText = controller.rememberedEmail;
        formCard.focusFirstField();
        authForm.start();
    }

    // Wide: the brand half and the form half side by side.
    Row {
        id: wideLayout
        visible: screen.wide
        anchors.fill: parent
        // Each layout makes its brand panel only while it is the one shown.
        Repeater {
            model: screen.wide ? 1 : 0
            AuthBrandPanel {
                objectName: "brandPanelWide"
                width: wideLayout.width / 2
                height: wideLayout.height
                wide: true
                logoUrl: screen.controller.rememberedLogoUrl
                company: screen.controller.rememberedCompany
            }
        }
        // The form half shows the window's own colour, the page background: an opaque
        // fill here would cost the renderer a pipeline of its own (see docs/benchmarks.md).
        Item {
            width: parent.width / 2
            height: parent.height
            Flickable {
                id: wideScroll
                anchors.fill: parent
                contentHeight: Math.max(height, wideHost.height + 64)
                // Cut only when the form is taller than the window: a cut costs the renderer
                // a pipeline of its own for each material drawn in it.
                clip: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                B.ScrollBar.vertical: B.ScrollBar {}
                Item {
                    id: wideHost
                    width: Math.min(440, wideScroll.width - 64)
                    height: formCard.implicitHeight
                    x: (wideScroll.width - width) / 2
                    y: Math.max(32, (wideScroll.height - height) / 2)
                }
            }
        }
    }

    // Narrow: one scrolling column, the compact brand panel over the form surface.
    Rectangle {
        id: narrowLayout
        visible: !screen.wide
        anchors.fill: parent
        color: "#070D1D"
        Flickable {
            id: narrowScroll
            anchors.fill: parent
            contentHeight: Math.max(height, narrowColumn.height)
            clip: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            B.ScrollBar.vertical: B.ScrollBar {}
            Column {
                id: narrowColumn
                width: narrowScroll.width
                Repeater {
                    model: screen.wide ? 0 : 1
                    AuthBrandPanel {
                        objectName: "brandPanelCompact"
                        width: narrowColumn.width
                        height: implicitHeight
                        wide: false
                        logoUrl: screen.controller.rememberedLogoUrl
                        company: screen.controller.rememberedCompany
                    }
                }
                Rectangle {
                    id: surface
                    width: parent.width
                    height: Math.max(AuthForm.compactSurfaceMinHeight(screen.height), narrowHost.height + 52)
                    radius: 28
                    color: screen.palette.background
                    // Only the top corners are round.
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.radius
                        color: parent.color
                    }
                    Item {
                        id: narrowHost
                        width: Math.min(480, surface.width - 40)
                        height: formCard.implicitHeight
                        x: (surface.width - width) / 2
                        y: 28
                    }
                }
            }
        }
    }

    AuthFormCard {
        id: formCard
        parent: screen.wide ? wideHost : narrowHost
        width: parent ? parent.width : 0
        height: implicitHeight
        form: authForm
        controller: screen.controller
        windowWidth: screen.width
        onForgotPassword: {
            if (!resetDialog.item)
                resetDialog.setSource("PasswordResetDialog.qml", { form: authForm });
            (resetDialog.item as PasswordResetDialog).openWith(formCard.emailText);
        }
    }

    B.ToolButton {
        id: themeButton
        objectName: "themeButton"
        readonly property bool dark: screen.controller.isDarkMode
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        width: 44
        height: 44
        Accessible.name: dark ? "Light mode" : "Dark mode"
        onClicked: screen.controller.toggleThemeMode()
        contentItem: QuorvexIcon {
            name: themeButton.dark ? "light_mode" : "dark_mode"
            size: 22
            color: screen.wide ? screen.palette.textSecondary : Qt.rgba(1, 1, 1, 0.70)
        }
        background: Item {}
        ThemedToolTip {
            visible: themeButton.hovered
            text: themeButton.Accessible.name
        }
    }

    // The dialogs are made when first opened: most starts never open them, and the first
    // frame then waits for neither their types nor their items. (A Loader loads their files:
    // Qt 6.4's cannot make a bound inline component.)
    Loader {
        id: resetDialog
        onLoaded: (item as PasswordResetDialog).hostWidth = Qt.binding(() => screen.width)
    }
    Loader {
        id: qrDialog
        onLoaded: (item as QrSignInDialog).hostWidth = Qt.binding(() => screen.width)
    }
}
