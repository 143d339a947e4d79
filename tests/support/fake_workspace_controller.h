#pragma once

// A stand-in for the workspace controller's QML-facing side: the fields the root, lock gate,
// splash and links read, all notifying on `changed()`, and the operations they call, recorded.

#include "models/auth_models.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace quorvex::testing {

class FakeWorkspaceController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool booting MEMBER booting NOTIFY changed)
    Q_PROPERTY(QVariant startupStage MEMBER startupStage NOTIFY changed)
    Q_PROPERTY(QVariant user MEMBER user NOTIFY changed)
    Q_PROPERTY(bool appLocked MEMBER appLocked NOTIFY changed)
    Q_PROPERTY(QString themeMode MEMBER themeMode NOTIFY changed)
    Q_PROPERTY(QString appLocale MEMBER appLocale NOTIFY changed)
    Q_PROPERTY(int selectedTab MEMBER selectedTab NOTIFY changed)
    Q_PROPERTY(QString rememberedEmail MEMBER rememberedEmail NOTIFY changed)
    Q_PROPERTY(QString rememberedCompany MEMBER rememberedCompany NOTIFY changed)
    Q_PROPERTY(QString rememberedLogoUrl MEMBER rememberedLogoUrl NOTIFY changed)
    Q_PROPERTY(QString biometricLabel MEMBER biometricLabel NOTIFY changed)
    Q_PROPERTY(bool biometricHasFace MEMBER biometricHasFace NOTIFY changed)

public:
    using QObject::QObject;

    bool booting = true;
    QVariant startupStage;
    QVariant user;
    bool appLocked = false;
    QString themeMode = QStringLiteral("light");
    QString appLocale = QStringLiteral("en");
    int selectedTab = 0;
    QString rememberedEmail;
    QString rememberedCompany;
    QString rememberedLogoUrl;
    QString biometricLabel = QStringLiteral("Touch ID");
    bool biometricHasFace = false;

    int initializeCalls = 0;
    int unlockCalls = 0;
    int logoutCalls = 0;
    QStringList lifecycleStates;
    QStringList deepLinks;

    // Field changes as the real controller makes them: value, then one notification.
    void set(const char* field, const QVariant& value);
    void signIn(const QString& name = QStringLiteral("Ada Lovelace"), const QString& email = QStringLiteral("ada@acme.test"));
    // Ends the biometric prompt that `unlockWithBiometricsForQml` started.
    void answerUnlock(bool ok) { Q_EMIT unlockAnswered(ok); }

    Q_INVOKABLE void initialize() { ++initializeCalls; }
    Q_INVOKABLE void handleAppLifecycleState(const QString& state) { lifecycleStates << state; }
    Q_INVOKABLE void handleDeepLink(const QString& link);
    Q_INVOKABLE QCoro::QmlTask unlockWithBiometricsForQml();
    Q_INVOKABLE void logoutForQml();
    Q_INVOKABLE void setSelectedTab(int tab);

Q_SIGNALS:
    void changed();
    void unlockAnswered(bool ok);

private:
    QCoro::Task<bool> waitForUnlock();
};

} // namespace quorvex::testing
