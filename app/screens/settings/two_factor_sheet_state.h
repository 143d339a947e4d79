#pragma once

// The two-step sign-in sheet's state and actions: the status read, the set-up with its
// secret, the proof with one code, the backup codes shown once, and turning it off behind
// the sensitive-action check. Lives as long as the sheet is shown.

#include "screens/screen_state.h"

#include "models/auth_models.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class TwoFactorSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool hasSetup READ hasSetup NOTIFY changed)
    Q_PROPERTY(QString secret READ secret NOTIFY changed)
    Q_PROPERTY(QString otpauthUrl READ otpauthUrl NOTIFY changed)
    Q_PROPERTY(QString manualKeyLabel READ manualKeyLabel NOTIFY changed)
    Q_PROPERTY(QStringList backupCodes READ backupCodes NOTIFY changed)
    Q_PROPERTY(QString backupCodesText READ backupCodesText NOTIFY changed)

public:
    explicit TwoFactorSheetState(QObject* parent = nullptr);

    bool loading() const { return !m_loaded; }
    bool busy() const { return m_step.busy(); }
    bool enabled() const { return m_enabled; }
    QString error() const { return m_error; }
    QString notice() const { return m_notice; }
    bool hasSetup() const { return m_setup.has_value(); }
    QString secret() const { return m_setup ? m_setup->secret : QString(); }
    QString otpauthUrl() const { return m_setup ? m_setup->otpauthUrl : QString(); }
    QString manualKeyLabel() const;
    QStringList backupCodes() const { return m_backupCodes; }
    QString backupCodesText() const;

    // The sheet opened: shows codes a closed sheet did not get to show, then reads the status.
    Q_INVOKABLE void start();
    Q_INVOKABLE void startSetup();
    // Back to the set-up button; the code field empties.
    Q_INVOKABLE void cancelSetup();
    Q_INVOKABLE void verifyAndEnable(const QString& code);
    Q_INVOKABLE void disable(const QString& code);

Q_SIGNALS:
    void codeCleared();

protected:
    void controllerReplaced() override;

private:
    void takeBackupCodes();

    std::optional<TotpSetupData> m_setup;
    bool m_loaded = false;
    ScreenAction m_status{this};
    // Set-up, turning on and turning off: one at a time.
    ScreenAction m_step{this};
    ScreenAction m_disableCheck{this};
    bool m_enabled = false;
    QString m_error;
    QString m_notice;
    QStringList m_backupCodes;
};

} // namespace quorvex
