#pragma once

// The sign-in screen's state and actions: sign-in with the two-step round, biometric
// sign-in, company sign-up, the password-reset dialog and the confirmation of a linked QR
// sign-in code. The QML screen draws it; the controller does the work.

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AuthScreenState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool creatingCompany READ creatingCompany NOTIFY changed)
    Q_PROPERTY(bool rememberLogin READ rememberLogin WRITE setRememberLogin NOTIFY changed)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY changed)
    Q_PROPERTY(QString package READ package WRITE setPackage NOTIFY changed)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY changed)
    Q_PROPERTY(bool resetSending READ resetSending NOTIFY changed)
    Q_PROPERTY(QString resetError READ resetError NOTIFY changed)
    Q_PROPERTY(bool biometricHasFace READ biometricHasFace NOTIFY changed)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY changed)
    Q_PROPERTY(bool qrScanOffered READ qrScanOffered CONSTANT)
    // The validators' texts of the last submit, shown under the fields; empty when valid.
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
    Q_PROPERTY(QString companyNameError READ companyNameError NOTIFY changed)

public:
    explicit AuthScreenState(QObject* parent = nullptr);
    ~AuthScreenState() override;

    bool busy() const { return m_signIn.busy(); }
    QString error() const { return m_error; }
    QString notice() const { return m_notice; }
    bool creatingCompany() const { return m_creatingCompany; }
    bool rememberLogin() const;
    void setRememberLogin(bool on);
    bool obscure() const { return m_obscure; }
    void setObscure(bool on);
    QString package() const { return m_package; }
    void setPackage(const QString& id);
    QString country() const { return m_country; }
    void setCountry(const QString& code);
    bool resetSending() const { return m_reset.busy(); }
    QString resetError() const { return m_resetError; }
    bool biometricHasFace() const;
    QString biometricLabel() const;
    bool qrScanOffered() const;
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString codeError() const { return m_codeError; }
    QString companyNameError() const { return m_companyNameError; }

    // The screen appeared: takes the session notice once, listens for linked QR codes and
    // looks for one that came before the screen, just after the first frame.
    Q_INVOKABLE void start();

    // Validates the shown fields and sets their texts; when all pass, starts sign-in or
    // sign-up. Nothing happens while the screen is busy.
    Q_INVOKABLE void submit(const QString& email, const QString& password, const QString& code,
                            const QString& companyName, const QString& fullName);
    Q_INVOKABLE void signInWithBiometrics();
    Q_INVOKABLE void cancelTwoStep();
    Q_INVOKABLE void toggleMode();

    // The reset dialog: opening answers the dialog's first e-mail text.
    Q_INVOKABLE QString openResetDialog(const QString& formEmail);
    Q_INVOKABLE void sendResetLink(const QString& email);
    Q_INVOKABLE void resetDialogClosed();

    // A linked QR code: taken from the controller, confirmed (or not) by the user.
    Q_INVOKABLE void checkLinkedQr();
    Q_INVOKABLE void answerQrConfirmation(bool signIn);

    // Opens a help address in the system browser; whether it opened is not looked at.
    Q_INVOKABLE static void openLink(const QString& which);

Q_SIGNALS:
    // Company sign-up ended with a notice: the password field empties.
    void passwordCleared();
    // The code step was left: the code field empties (and its text goes).
    void codeCleared();
    void resetDialogFinished();
    void qrConfirmationRequested();

protected:
    void controllerReplaced() override;

private:
    void startSignIn(const QString& email, const QString& password, const QString& code);
    void startSignUp(const QString& email, const QString& password, const QString& companyName, const QString& fullName);
    // The answer of a sign-in of any kind.
    void afterSignIn(const std::optional<QString>& error);

    QMetaObject::Connection m_listener;
    // Sign-in, sign-up, biometric and QR sign-in: one at a time.
    ScreenAction m_signIn{this};
    QString m_error;
    QString m_notice;
    bool m_creatingCompany = false;
    mutable std::optional<bool> m_rememberLogin;
    bool m_obscure = true;
    QString m_package;
    QString m_country;
    // The reset dialog's request; closing the dialog drops its answer.
    ScreenAction m_reset{this};
    QString m_resetError;
    std::optional<QString> m_qrCode;
    QString m_emailError;
    QString m_passwordError;
    QString m_codeError;
    QString m_companyNameError;
};

} // namespace quorvex
