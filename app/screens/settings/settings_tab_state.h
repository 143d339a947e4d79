#pragma once

// The Me tab's state: the texts it builds from the controller's present values (it follows
// every controller notification) and the actions that wait for the controller: phone
// reconnect, App lock, the gate of the change-password sheet, sign-out and the account
// deletion with its dialog's busy flag and error.

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

namespace quorvex {

class SettingsTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Who is signed in.
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool registered READ registered NOTIFY changed)
    Q_PROPERTY(QString phoneStatusText READ phoneStatusText NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    // Calls.
    Q_PROPERTY(bool dndEnabled READ dndEnabled NOTIFY changed)
    Q_PROPERTY(QString dndSubtitle READ dndSubtitle NOTIFY changed)
    Q_PROPERTY(QString forwardingSubtitle READ forwardingSubtitle NOTIFY changed)
    Q_PROPERTY(QString reconnectSubtitle READ reconnectSubtitle NOTIFY changed)
    Q_PROPERTY(int teamUnread READ teamUnread NOTIFY changed)
    Q_PROPERTY(int unreadMessages READ unreadMessages NOTIFY changed)
    // The company's package (administrators).
    Q_PROPERTY(bool packageShown READ packageShown NOTIFY changed)
    Q_PROPERTY(QString packageTitle READ packageTitle NOTIFY changed)
    Q_PROPERTY(bool packageCanChange READ packageCanChange NOTIFY changed)
    Q_PROPERTY(bool packageHasLimit READ packageHasLimit NOTIFY changed)
    Q_PROPERTY(double packageFraction READ packageFraction NOTIFY changed)
    Q_PROPERTY(bool packageCritical READ packageCritical NOTIFY changed)
    Q_PROPERTY(QString packageLine READ packageLine NOTIFY changed)
    Q_PROPERTY(QString packageBarLabel READ packageBarLabel NOTIFY changed)
    // Security.
    // App lock as the platform offers it: without biometrics or a passcode check, the rows
    // that need one say so instead of offering a switch that cannot turn on.
    Q_PROPERTY(bool appLockAvailable READ appLockAvailable NOTIFY changed)
    Q_PROPERTY(QString appLockSubtitle READ appLockSubtitle NOTIFY changed)
    Q_PROPERTY(QString twoFactorSubtitle READ twoFactorSubtitle NOTIFY changed)
    // The delete dialog, while its flow runs.
    Q_PROPERTY(bool deleteBusy READ deleteBusy NOTIFY changed)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY changed)
    Q_PROPERTY(bool deleteWarnsCompany READ deleteWarnsCompany NOTIFY changed)

public:
    explicit SettingsTabState(QObject* parent = nullptr);

    QString avatarLetter() const;
    QString userName() const;
    QString roleLine() const;
    bool isAdmin() const;
    bool registered() const;
    QString phoneStatusText() const;
    QString footerText() const;
    bool dndEnabled() const;
    QString dndSubtitle() const;
    QString forwardingSubtitle() const;
    QString reconnectSubtitle() const;
    int teamUnread() const;
    int unreadMessages() const;
    bool packageShown() const;
    QString packageTitle() const;
    bool packageCanChange() const;
    bool packageHasLimit() const;
    double packageFraction() const;
    bool packageCritical() const;
    QString packageLine() const;
    QString packageBarLabel() const;
    bool appLockAvailable() const;
    QString appLockSubtitle() const;
    QString twoFactorSubtitle() const;
    bool deleteBusy() const { return m_delete.busy(); }
    QString deleteError() const { return m_deleteError; }
    bool deleteWarnsCompany() const { return m_deleteRole == QLatin1String("tenant_admin"); }

    Q_INVOKABLE void toggleDnd();
    Q_INVOKABLE void reconnectPhone();
    Q_INVOKABLE void setBiometricUnlock(bool on);
    Q_INVOKABLE void setKeepSignedIn(bool on);
    // The sensitive-action check; on a pass, `changePasswordAllowed`.
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void signOut();
    // The sensitive-action check; on a pass, `deleteDialogRequested`.
    Q_INVOKABLE void startDelete();
    Q_INVOKABLE void deletePermanently(const QString& password);
    Q_INVOKABLE void deleteDialogClosed();
    // "support", "privacy", "terms" or "package" (the web application) in the system
    // browser; whether it opened is not looked at.
    Q_INVOKABLE static void openLink(const QString& which);

Q_SIGNALS:
    // A transient message to show.
    void notice(const QString& text);
    void changePasswordAllowed();
    void deleteDialogRequested();
    void deleteDialogFinished();

private:
    // Other controls may be used again while an earlier call still runs.
    ScreenAction m_biometricUnlock{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_passwordCheck{this};
    ScreenAction m_deleteCheck{this};
    // The delete dialog's request; closing the dialog drops its answer.
    ScreenAction m_delete{this};
    QString m_deleteError;
    QString m_deleteRole; // the role of the user who opened the dialog
    bool m_deleteDialogOpen = false;
};

} // namespace quorvex
