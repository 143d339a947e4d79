#pragma once

// The lock screen's state and actions (UI thread): the biometric unlock with its verifying
// flag and cancelled message, sign-out, and what it shows of the signed-in user. The QML
// overlay only binds to it; it lives as long as the lock screen is shown.

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>

namespace quorvex {

class BiometricLockOverlayState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString signedInAs READ signedInAs NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(QString logoLabel READ logoLabel NOTIFY changed)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY changed)
    Q_PROPERTY(bool face READ face NOTIFY changed)
    Q_PROPERTY(QString unlockText READ unlockText NOTIFY changed)

public:
    explicit BiometricLockOverlayState(QObject* parent = nullptr);

    bool verifying() const { return m_unlock.busy(); }
    QString message() const { return m_message; }
    // "Signed in as " and the e-mail (the remembered one without a user), or the plea to unlock.
    QString signedInAs() const;
    // The user's logo, else the remembered one.
    QString logoUrl() const;
    // The user's tenant, else the remembered company, else "Quorvex".
    QString logoLabel() const;
    QString biometricLabel() const;
    bool face() const;
    // "Unlock with " and the label; "Verifying…" while the prompt is up.
    QString unlockText() const;

    // The lock screen is up: the controller is locked over the workspace.
    bool shown() const;

    // The lock screen is up: the prompt comes right after its first frame.
    Q_INVOKABLE void start();
    // Asks for biometrics unless a prompt is already up or the lock screen has gone.
    Q_INVOKABLE void unlock();
    // "Switch account": signs out; the lock flag stays as it is.
    Q_INVOKABLE void signOut();

private:
    ScreenAction m_unlock{this};
    QString m_message;
};

} // namespace quorvex
