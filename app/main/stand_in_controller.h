/*
 * Answers the controller's properties with fixed values, except for two fields that change: the
 * boot flag and the selected tab. The boot flag starts true and is cleared only by the timer that
 * initialize() starts, so without that call the object reports booting for good. Every property
 * shares the one changed() signal, so a change to either field makes bindings read all of them
 * again.
 */
#pragma once

// Stands in for the workspace controller until it joins the program: it starts up for the
// splash's minimum time and then stays signed out.

#include <QObject>
#include <QVariant>

namespace quorvex {

class StandInController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool booting READ booting NOTIFY changed)
    Q_PROPERTY(QVariant startupStage READ startupStage NOTIFY changed)
    Q_PROPERTY(QVariant user READ user NOTIFY changed)
    Q_PROPERTY(bool appLocked READ appLocked NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString appLocale READ appLocale NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(QString rememberedEmail READ empty NOTIFY changed)
    Q_PROPERTY(QString rememberedCompany READ empty NOTIFY changed)
    Q_PROPERTY(QString rememberedLogoUrl READ empty NOTIFY changed)
    Q_PROPERTY(QString biometricLabel READ biometricLabel NOTIFY changed)
    Q_PROPERTY(bool biometricHasFace READ biometricHasFace NOTIFY changed)

public:
    using QObject::QObject;

    bool booting() const { return m_booting; }
    QVariant startupStage() const { return {}; }
    // An invalid QVariant, which QML reads as undefined and therefore as no user, before and after
    // booting.
    QVariant user() const { return {}; }
    bool appLocked() const { return false; }
    QString themeMode() const { return QStringLiteral("system"); }
    QString appLocale() const { return QStringLiteral("en"); }
    int selectedTab() const { return m_tab; }
    // Serves the three remembered sign-in properties, which all read as an empty string.
    QString empty() const { return {}; }
    QString biometricLabel() const { return QStringLiteral("Biometrics"); }
    bool biometricHasFace() const { return false; }

    Q_INVOKABLE void initialize();
    Q_INVOKABLE void handleAppLifecycleState(const QString&) {}
    Q_INVOKABLE void handleDeepLink(const QString&) {}
    // Refuses every attempt; appLocked() is constantly false, so the lock state never depends on
    // it.
    Q_INVOKABLE bool unlockWithBiometrics() { return false; }
    Q_INVOKABLE void logout() {}
    Q_INVOKABLE void setSelectedTab(int tab);

Q_SIGNALS:
    void changed();

private:
    bool m_booting = true;
    int m_tab = 0;
};

} // namespace quorvex
