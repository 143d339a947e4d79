#pragma once

// The softphone settings sheet's state (UI thread): the selected tab and the last push
// heartbeat text, the controller's accounts as a list, and the sheet's flows (account
// dialog, import, provisioning copy and QR, settings writes, group-meeting set-up). It keeps
// no copy of settings or accounts: everything shown is read from the controller on each of
// its notifications, and every control writes straight through to it.

#include "models/record_list_model.h"
#include "models/softphone_models.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// The texts of the account dialog, as typed.
struct SipProfileForm {
    QString label;
    QString username;
    QString displayName;
    QString domain;
    QString wssUrl;
    QString password;
};

class SoftphoneSettingsSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(QString heartbeatResult READ heartbeatResult NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* profiles READ profiles CONSTANT)
    Q_PROPERTY(QString activeProfileId READ activeProfileId NOTIFY changed)
    Q_PROPERTY(quorvex::SoftphoneSettings settings READ settings NOTIFY changed)
    Q_PROPERTY(QString securitySummary READ securitySummary NOTIFY changed)
    Q_PROPERTY(QString encryptionText READ encryptionText NOTIFY changed)
    Q_PROPERTY(QString wakeupText READ wakeupText NOTIFY changed)
    Q_PROPERTY(QString agoraSubtitle READ agoraSubtitle NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    // The id of the chosen output among `outputs`; empty while none of them is chosen.
    Q_PROPERTY(QString outputValue READ outputValue NOTIFY changed)
    Q_PROPERTY(QVariantList outputs READ outputs NOTIFY changed)
    Q_PROPERTY(QString defaultDomain READ defaultDomain CONSTANT)
    Q_PROPERTY(QString defaultWssUrl READ defaultWssUrl CONSTANT)
    Q_PROPERTY(QString importHint READ importHint CONSTANT)
    Q_PROPERTY(QVariantList codecChoices READ codecChoices CONSTANT)
    Q_PROPERTY(QVariantList expiryChoices READ expiryChoices CONSTANT)
    Q_PROPERTY(QVariantList delayChoices READ delayChoices CONSTANT)

public:
    explicit SoftphoneSettingsSheetState(QObject* parent = nullptr);

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    QString heartbeatResult() const { return m_heartbeatResult.value_or(QString()); }
    RecordListModel* profiles() { return &m_profiles; }
    QString activeProfileId() const;
    SoftphoneSettings settings() const;
    QString securitySummary() const;
    QString encryptionText() const;
    QString wakeupText() const;
    QString agoraSubtitle() const;
    bool isAdmin() const;
    QString outputValue() const;
    QVariantList outputs() const { return m_outputs; }

    static QString defaultDomain();
    static QString defaultWssUrl();
    static QString importHint();
    // {"value", "label"} maps, in the order the chips show.
    static QVariantList codecChoices();
    static QVariantList expiryChoices();
    static QVariantList delayChoices();

    // "sip:<ext>@<domain> • <wss url>"
    Q_INVOKABLE static QString addressLine(const QString& extension, const QString& domain, const QString& wssUrl);
    // Username, domain and URL each non-empty after trimming.
    Q_INVOKABLE static bool profileFormComplete(const QString& username, const QString& domain, const QString& wssUrl);
    // The account saved from the dialog: trimmed texts, the edited account's id or a new one,
    // the label and display name filled in when empty; never the workspace account.
    static SipAccountProfile buildProfile(const SipProfileForm& form, const QString& editedId, qint64 nowMs);
    // The same setting list with one field replaced; `field` is the setting's property name.
    static SoftphoneSettings withField(const SoftphoneSettings& settings, const QString& field, const QVariant& value);

    // Account flows. `requestProfileDialog` asks the sensitive-action check and then emits
    // `profileDialogRequested` with the account (none = add).
    Q_INVOKABLE void requestProfileDialog(const QVariant& profile);
    Q_INVOKABLE void saveProfile(const QString& editedId, const QString& label, const QString& username,
                                 const QString& displayName, const QString& domain, const QString& wssUrl,
                                 const QString& password, bool activate);
    Q_INVOKABLE void activateProfile(const QString& id);
    Q_INVOKABLE void deleteProfile(const QString& id);
    Q_INVOKABLE void importPayload(const QString& text);
    Q_INVOKABLE void copyProvisionUri();
    Q_INVOKABLE void showProvisionQr();
    // Settings: one field of the settings the tab shows, replaced and written.
    Q_INVOKABLE void writeSetting(const QString& field, const QVariant& value);
    Q_INVOKABLE void verifyHeartbeat();
    Q_INVOKABLE void saveAgoraConfig(const QString& certificate, const QString& appId, bool enabled);
    // Audio output: the platform's list, and the choice.
    Q_INVOKABLE void loadOutputs();
    Q_INVOKABLE void selectOutput(const QString& id);

Q_SIGNALS:
    void noticeRequested(const QString& text);
    // The account dialog opens: `profile` is the account to edit, or null to add one.
    void profileDialogRequested(const QVariant& profile);
    // The provisioning QR dialog opens with this payload.
    void qrRequested(const QString& payload);

protected:
    void controllerReplaced() override;

private:
    void refreshProfiles();
    // After the sensitive-action check for the active account, its provisioning URI goes
    // onto the clipboard or into the QR dialog; nothing without one or when the check fails.
    void shareProvisionUri(bool toClipboard);

    int m_tabIndex = 0;
    std::optional<QString> m_heartbeatResult;
    RecordListModelOf<SipAccountProfile> m_profiles{"id"};
    QVariantList m_outputs;
    QMetaObject::Connection m_sipListener;
    ScreenAction m_profileCheck{this};
    ScreenAction m_saveProfile{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_import{this};
    ScreenAction m_provisionCheck{this};
    ScreenAction m_heartbeat{this};
    ScreenAction m_saveAgora{this};
    ScreenAction m_loadOutputs{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    QMetaObject::Connection m_sessionListener;
};

} // namespace quorvex
