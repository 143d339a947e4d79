pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Shapes
import Quorvex

// The form card of the sign-in screen, in sign-in or company sign-up mode.
FocusScope {
    id: card
    objectName: "authFormCard"
    required property AuthScreenState form
    required property QuorvexController controller
    property real windowWidth: 900
    signal forgotPassword()

    readonly property var palette: QuorvexTheme.palette
    readonly property bool company: form.creatingCompany
    readonly property bool busy: form.busy
    readonly property bool pending2fa: !company && controller.pending2fa
    property alias emailText: email.text
    // What the company fields hold, once they are made.
    readonly property string companyNameText: companyFields.item ? (companyFields.item as AuthCompanyFields).companyNameText : ""
    readonly property string fullNameText: companyFields.item ? (companyFields.item as AuthCompanyFields).fullNameText : ""

    implicitHeight: column.implicitHeight

    // The keyboard starts where the user types first: the password when the e-mail is
    // already there, else the e-mail.
    function focusFirstField() {
        if (email.text !== "")
            password.input.forceActiveFocus();
        else
            email.input.forceActiveFocus();
    }
    function makeCompanyFields() {
        if (company && !companyFields.item)
            companyFields.setSource("AuthCompanyFields.qml", { form: card.form });
    }
    onCompanyChanged: makeCompanyFields()
    Component.onCompleted: makeCompanyFields()
    // The code field takes the keyboard when the two-step prompt appears.
    onPending2faChanged: {
        if (pending2fa)
            Qt.callLater(() => code.input.forceActiveFocus());
    }

    function submit() {
        if (form.busy)
            return;
        card.forceActiveFocus();
        form.submit(email.text, password.text, code.text, card.companyNameText, card.fullNameText);
    }

    Connections {
        target: card.form
        function onPasswordCleared() { password.text = ""; }
        function onCodeCleared() { code.text = ""; }
    }

    Column {
        id: column
        width: card.width
        spacing: 0

        Text {
            objectName: "formTitle"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            width: parent.width
            text: card.company ? "Create your company" : "Welcome back"
            textFormat: Text.PlainText
            color: card.palette.text
            font.pixelSize: 26
            font.weight: UiKit.faceWeight(Font.ExtraBold)
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "formSubtitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: card.company ? "Set up a Quorvex workspace, then invite your team by email or extension."
                               : "Sign in with the work account your company gave you."
            textFormat: Text.PlainText
            color: card.palette.textSecondary
            font.pixelSize: 15
            lineHeight: 1.4
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 22 }

        AuthBanner {
            objectName: "noticeBanner"
            visible: card.form.notice !== ""
            width: parent.width
            text: card.form.notice
            tone: StatusTone.good
            iconName: "check_circle"
        }
        Item { visible: noticeSpace.visible; id: noticeSpace; width: 1; height: 14 }
        AuthBanner {
            id: errorBanner
            objectName: "errorBanner"
            visible: card.form.error !== ""
            width: parent.width
            text: card.form.error
            tone: StatusTone.critical
            iconName: "error_outline"
        }
        Item { visible: errorBanner.visible; width: 1; height: 14 }

        // Company mode's own fields, made the first time it is chosen and kept after, so
        // the sign-in screen needs neither the package cards nor the country list. (A Loader
        // loads the file: Qt 6.4's cannot make a bound inline component.)
        Loader {
            id: companyFields
            visible: card.company
            width: parent.width
            onLoaded: {
                const fields = item as AuthCompanyFields;
                fields.windowWidth = Qt.binding(() => card.windowWidth);
                fields.done.connect(() => email.input.forceActiveFocus());
            }
        }
        Item { visible: card.company; width: 1; height: 14 }

        LabeledTextField {
            id: email
            objectName: "emailField"
            errorText: card.form.emailError
            width: parent.width
            label: "Work email"
            autofillHint: "email"
            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onAccepted: password.input.forceActiveFocus()
        }
        Item { width: 1; height: 14 }
        LabeledTextField {
            id: password
            objectName: "passwordField"
            errorText: card.form.passwordError
            width: parent.width
            label: "Password"
            secret: card.form.obscure
            autofillHint: card.company ? "newPassword" : "password"
            trailingIcon: secret ? "eye" : "eye_off"
            trailingTip: secret ? "Show password" : "Hide password"
            onTrailingClicked: card.form.obscure = !card.form.obscure
            onAccepted: card.submit()
        }

        Item { visible: card.pending2fa; width: 1; height: 14 }
        LabeledTextField {
            id: code
            objectName: "codeField"
            errorText: card.form.codeError
            visible: card.pending2fa
            width: parent.width
            label: "Code from your app, or a backup code"
            placeholder: "123456"
            input.maximumLength: AuthForm.codeMaxLength
            input.inputMethodHints: Qt.ImhDigitsOnly
            trailingIcon: "close"
            trailingTip: "Cancel 2FA prompt"
            onTrailingClicked: card.form.cancelTwoStep()
            onAccepted: card.submit()
        }

        // Keep me signed in, and the reset dialog.
        Item {
            visible: !card.company
            width: parent.width
            height: visible ? 48 : 0
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                B.CheckBox {
                    id: remember
                    objectName: "rememberLogin"
                    enabled: !card.busy
                    checked: card.form.rememberLogin
                    onToggled: card.form.rememberLogin = checked
                    text: "Keep me signed in"
                    font.pixelSize: 14
                    // The box's fill is the page's colour, so it is left unfilled, and its
                    // outline is a hair translucent: the screen then draws nothing opaque,
                    // which saves the renderer a pipeline (docs/benchmarks.md, Start-up).
                    palette.base: "transparent"
                    palette.mid: StatusTone.tint(QuorvexTheme.current.outline, 0.99)
                    contentItem: Text {
                        leftPadding: remember.indicator.width + remember.spacing
                        text: remember.text
                        textFormat: Text.PlainText
                        color: card.palette.textSecondary
                        font: remember.font
                        verticalAlignment: Text.AlignVCenter
                        opacity: remember.enabled ? 1 : 0.5
                    }
                }
            }
            TextButton {
                objectName: "forgotPassword"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Forgot password?"
                enabled: !card.busy
                onClicked: card.forgotPassword()
            }
        }
        Item { width: 1; height: card.company ? 20 : 8 }

        FilledButton {
            id: submitButton
            objectName: "submitButton"
            width: parent.width
            height: 52
            enabled: !card.busy
            text: card.busy ? "" : (card.company ? "Create company" : (card.pending2fa ? "Verify & Sign in" : "Sign in"))
            Accessible.name: card.company ? "Create company" : (card.pending2fa ? "Verify & Sign in" : "Sign in")
            onClicked: card.submit()
            // The small white progress ring in place of the label.
            Item {
                objectName: "submitProgress"
                anchors.centerIn: parent
                visible: card.busy
                width: 22
                height: 22
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "white"
                        strokeWidth: 2.5
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc { centerX: 11; centerY: 11; radiusX: 9; radiusY: 9; startAngle: 0; sweepAngle: 270 }
                    }
                }
                RotationAnimation on rotation {
                    running: card.busy
                    from: 0; to: 360; duration: 900
                    loops: Animation.Infinite
                }
            }
        }

        Item { visible: biometric.visible; width: 1; height: 12 }
        B.Button {
            id: biometric
            objectName: "biometricButton"
            visible: !card.company && card.controller.canOfferBiometricSignIn
            enabled: !card.busy
            width: parent.width
            height: 48
            readonly property string label: "Sign in with " + card.form.biometricLabel
            text: label
            Accessible.name: label
            onClicked: card.form.signInWithBiometrics()
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    QuorvexIcon {
                        objectName: "biometricIcon"
                        name: card.form.biometricHasFace ? "face" : "fingerprint"
                        size: 20
                        color: QuorvexTheme.current.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: biometric.label
                        textFormat: Text.PlainText
                        color: QuorvexTheme.current.primary
                        font.pixelSize: 15
                        font.weight: UiKit.faceWeight(Font.Bold)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            background: Rectangle {
                radius: QuorvexTheme.current.buttonRadius
                color: StatusTone.tint(QuorvexTheme.current.primary, biometric.down ? 0.2 : 0.12)
                opacity: biometric.enabled ? 1 : 0.45
            }
        }

        // Camera scanning is offered only where the platform has it; the desktop build has not.
        Item { visible: scan.visible; width: 1; height: 12 }
        OutlinedButton {
            id: scan
            objectName: "scanQrButton"
            visible: !card.company && card.form.qrScanOffered
            enabled: !card.busy
            width: parent.width
            text: "Scan QR code to sign in"
        }

        Item { width: 1; height: 16 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 2
            Text {
                text: card.company ? "Already have an account?" : "New business?"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                color: card.palette.textSecondary
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            TextButton {
                objectName: "modeSwitch"
                text: card.company ? "Sign in" : "Create a company account"
                enabled: !card.busy
                onClicked: card.form.toggleMode()
            }
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "staffNote"
            width: parent.width
            text: "Team members: ask your company admin to invite you. Accounts are created by your business, not in the app."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: card.palette.textMuted
            font.pixelSize: 13
        }
        Item { width: 1; height: 8 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            TextButton { objectName: "privacyLink"; text: "Privacy"; onClicked: card.form.openLink("privacy") }
            TextButton { objectName: "termsLink"; text: "Terms"; onClicked: card.form.openLink("terms") }
            TextButton { objectName: "helpLink"; text: "Help"; onClicked: card.form.openLink("support") }
        }
        Text {
            objectName: "footer"
            width: parent.width
            text: "Quorvex " + AuthForm.appVersion()
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: card.palette.textMuted
            font.pixelSize: 12
        }
    }
}
