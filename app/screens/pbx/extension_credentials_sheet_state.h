#pragma once

// The sign-in details sheet's state (UI thread): what a desk phone needs to sign in to an
// extension, its password behind the local check of sensitive actions, and the reset that
// makes and sends a new one. Nothing is stored; the new password lives as long as the sheet.

#include "screens/screen_state.h"

#include "models/pbx_models.h"

#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

namespace quorvex {

class ExtensionCredentialsSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::PbxExtension extension READ extension WRITE setExtension NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString password READ password NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY changed)
    // The password row's value: the password, twelve dots while hidden, or the hint to reset.
    Q_PROPERTY(QString passwordText READ passwordText NOTIFY changed)
    Q_PROPERTY(bool resetting READ resetting NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    // The reset's answer, under its button; empty before one.
    Q_PROPERTY(QString result READ result NOTIFY changed)

public:
    explicit ExtensionCredentialsSheetState(QObject* parent = nullptr);

    PbxExtension extension() const { return m_extension; }
    void setExtension(const PbxExtension& extension);
    QString subtitle() const;
    QString password() const { return m_password; }
    bool passwordShown() const { return m_passwordShown; }
    QString passwordText() const;
    bool resetting() const { return m_reset.busy(); }
    bool checking() const { return m_check.busy(); }
    QString result() const { return m_result; }

    // What "Copy all" puts on the clipboard: username and server, and the password if any.
    static QString _signInText(const PbxExtension& extension, const QString& password);
    // A row's value that is empty.
    static QString emptyValueText() { return QStringLiteral("Not shown. Reset to get a new one."); }

    // Shows the password after the local check; hides it at once.
    Q_INVOKABLE void togglePasswordShown();
    // Copies the password after the local check.
    Q_INVOKABLE void copyPassword();
    // Copies every detail; with a password in it, after the local check.
    Q_INVOKABLE void copyAll();
    // After the dialog said yes: the local check, then a new password made and sent.
    Q_INVOKABLE void resetPassword();

Q_SIGNALS:
    // What went to the clipboard: "password" or "all" (its button shows "Copied").
    void copied(const QString& what);

private:
    void afterCheck(const QString& what, std::function<void()> then);

    PbxExtension m_extension;
    QString m_password;
    bool m_passwordShown = false;
    QString m_result;
    ScreenAction m_check{this};
    ScreenAction m_reset{this};
};

} // namespace quorvex
