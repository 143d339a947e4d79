/*
 * Backs the softphone settings sheet by turning the controller's accounts, settings and connection
 * status into texts and choice lists, and by sending the user's edits back to the controller.
 * Reads go to the current controller each time and fall back to defaults, empty texts or false
 * while there is none. Slow steps run through one action object per flow, whose second callback
 * receives the answer and stores it or emits a signal. What the sheet holds itself is the tab
 * index, the last heartbeat text, the loaded output list and the account model. Outputs must be
 * loaded before one can be shown as chosen or selected.
 */
#include "screens/softphone/softphone_settings_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "controller/sip_link_text.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace quorvex {

namespace {

// Builds one entry of a choice list. The value keeps its own type, so the expiry and delay lists
// carry integers while the codec list carries strings.
QVariantMap choice(const QVariant& value, const QString& label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// Shared by the edit dialog and the provisioning export, so both checks ask for the same account
// in the same words.
QString profileReason(const QString& label)
{
    return QStringLiteral("Authenticate to view or edit SIP credentials for ") + label;
}

} // namespace

SoftphoneSettingsSheetState::SoftphoneSettingsSheetState(QObject* parent)
    : ScreenState(parent)
{
    // The accounts and settings (sip; the primary account is the signed-in user's), the
    // realtime link, the meeting service (ai) and the audio output (callops).
    follow({ControllerArea::Sip, ControllerArea::Session, ControllerArea::Realtime, ControllerArea::Ai,
            ControllerArea::CallOps});
}

// Moves the two account listeners from the old controller to the new one. Disconnecting a
// connection that was never made does nothing, so the first call needs no special case.
void SoftphoneSettingsSheetState::controllerReplaced()
{
    QObject::disconnect(m_sipListener);
    QObject::disconnect(m_sessionListener);
    if (QuorvexController* c = controller()) {
        m_sipListener = connect(c, &QuorvexController::sipChanged, this, &SoftphoneSettingsSheetState::refreshProfiles);
        m_sessionListener =
            connect(c, &QuorvexController::sessionChanged, this, &SoftphoneSettingsSheetState::refreshProfiles);
    }
    // Runs without a controller too, so the old accounts leave the list instead of staying on
    // show.
    refreshProfiles();
}

// Replaces the whole content of the account model. The `profiles` property is constant and keeps
// handing out the same model object, so an account change reaches the view through these records
// and not through a new property value.
void SoftphoneSettingsSheetState::refreshProfiles()
{
    const QuorvexController* c = controller();
    m_profiles.setRecords(c ? c->sipProfiles() : QList<SipAccountProfile>());
}

void SoftphoneSettingsSheetState::setTabIndex(int index)
{
    // Selecting the tab already shown emits nothing, which also stops a two-way binding from
    // looping.
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT changed();
}

// Empty both without a controller and when no account is active, so callers can't tell these two
// cases apart.
QString SoftphoneSettingsSheetState::activeProfileId() const
{
    const QuorvexController* c = controller();
    const std::optional<SipAccountProfile> active = c ? c->activeSipProfile() : std::nullopt;
    return active ? active->id : QString();
}

// Without a controller the defaults stand in, so `encryptionText` and the controls still have a
// full set of values to read.
SoftphoneSettings SoftphoneSettingsSheetState::settings() const
{
    const QuorvexController* c = controller();
    return c ? c->softphoneSettings() : SoftphoneSettings::defaults();
}

QString SoftphoneSettingsSheetState::securitySummary() const
{
    const QuorvexController* c = controller();
    return c ? c->activeSipSecuritySummary() : QString();
}

// Joins four lines, of which two vary: the signalling line follows the controller's URL, and the
// ICE line follows `turnRelayOnly`. The media line and the closing note are fixed text and don't
// report on a running call.
QString SoftphoneSettingsSheetState::encryptionText() const
{
    const QString ice = settings().turnRelayOnly ? QStringLiteral("TURN Relay Only (Peer IP Hidden)")
                                                 : QStringLiteral("Adaptive STUN + TURN");
    const QuorvexController* c = controller();
    return QStringList{SipLinkText::signalingLine(c ? c->sipSignalingUrl() : QString(), true),
                       QStringLiteral("• Media RTP: Mandatory WebRTC DTLS-SRTP (AES-GCM) + SAS Fingerprint"),
                       QStringLiteral("• ICE Privacy: ") + ice,
                       QStringLiteral("• Note: RFC 6189 ZRTP requires a native RTP stack outside WebRTC; here "
                                      "DTLS-SRTP with the SAS fingerprint provides WebRTC peer verification.")}
        .join(QLatin1Char('\n'));
}

QString SoftphoneSettingsSheetState::wakeupText() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    // The stronger statement wins: a device confirmed on the server is tested before local push
    // readiness, so with both true the line reads "Confirmed on Server".
    QString wakeable = QStringLiteral("Not Registered");
    if (c->hasWakeableDevice())
        wakeable = QStringLiteral("Confirmed on Server");
    else if (c->pushReady())
        wakeable = QStringLiteral("Registered");
    QStringList lines{
        QStringLiteral("• Realtime WS: ")
            + (c->realtimeConnected() ? QStringLiteral("Connected (20s Keepalive)") : QStringLiteral("Idle / Sync")),
        QStringLiteral("• Native VoIP Push Bridge: ")
            + (c->voipPushNativeAvailable() ? QStringLiteral("Active (PushKit / FCM)") : QStringLiteral("Awaiting Native Push Setup")),
        QStringLiteral("• Wakeable Device: ") + wakeable};
    // Tests whether a heartbeat has answered at all, not whether its text is empty. Before the
    // first answer the text has three lines, afterwards four.
    if (m_heartbeatResult)
        lines << *m_heartbeatResult;
    return lines.join(QLatin1Char('\n'));
}

// Only the bracketed ending varies. It reads "Set App ID" when the App ID is empty and also when
// there is no controller.
QString SoftphoneSettingsSheetState::agoraSubtitle() const
{
    const QuorvexController* c = controller();
    const bool configured = c && !c->ai()->agoraAppId().isEmpty();
    return QStringLiteral("1-on-1 + 1 consult stays Free P2P; >=3 group meetings escalate to Agora (")
        + (configured ? QStringLiteral("App ID Configured") : QStringLiteral("Set App ID")) + QLatin1Char(')');
}

bool SoftphoneSettingsSheetState::isAdmin() const
{
    const QuorvexController* c = controller();
    return c && c->isAdminUser();
}

// Finds the chosen device by comparing labels, because the label is what is read from the
// controller here. If two listed devices share a label, the first one's id is returned. The result
// is empty until `loadOutputs` has filled the list, or when the current label isn't in it.
QString SoftphoneSettingsSheetState::outputValue() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    for (const QVariant& output : m_outputs) {
        const QVariantMap o = output.toMap();
        if (o.value(QStringLiteral("label")).toString() == c->audioOutputLabel())
            return o.value(QStringLiteral("value")).toString();
    }
    return {};
}

QString SoftphoneSettingsSheetState::defaultDomain() { return defaultSipDomain(); }

// Derived from the default domain, so the dialog's two suggested values and the import hint agree
// when that domain changes.
QString SoftphoneSettingsSheetState::defaultWssUrl()
{
    return QStringLiteral("wss://") + defaultSipDomain() + QStringLiteral("/sip-ws");
}

// An example of the URI form that the import field takes. The password is shown as dots, so the
// hint itself can't be imported as a working account.
QString SoftphoneSettingsSheetState::importHint()
{
    return QStringLiteral("quorvex://provision?label=Support&ext=1005&domain=") + defaultSipDomain()
        + QStringLiteral("&wss=") + defaultWssUrl() + QStringLiteral("&pass=...");
}

QVariantList SoftphoneSettingsSheetState::codecChoices()
{
    return {choice(QStringLiteral("auto"), QStringLiteral("Auto (Opus HD Priority)")),
            choice(QStringLiteral("opus"), QStringLiteral("Opus 48kHz (HD Adaptive)")),
            choice(QStringLiteral("g722"), QStringLiteral("G.722 Wideband (16kHz)")),
            choice(QStringLiteral("pcmu"), QStringLiteral("G.711u / PCMU (PSTN Safe)")),
            choice(QStringLiteral("pcma"), QStringLiteral("G.711a / PCMA (EU/UK PSTN)"))};
}

// The values are integers because `withField` reads `registerExpiresSec` with toInt; the "s"
// belongs to the label only.
QVariantList SoftphoneSettingsSheetState::expiryChoices()
{
    return {choice(120, QStringLiteral("120s")), choice(240, QStringLiteral("240s")), choice(600, QStringLiteral("600s"))};
}

QVariantList SoftphoneSettingsSheetState::delayChoices()
{
    return {choice(0, QStringLiteral("Instant (0s)")), choice(2, QStringLiteral("After 2s")),
            choice(5, QStringLiteral("After 5s"))};
}

QString SoftphoneSettingsSheetState::addressLine(const QString& extension, const QString& domain, const QString& wssUrl)
{
    return QStringLiteral("sip:") + extension + QLatin1Char('@') + domain + QStringLiteral(" • ") + wssUrl;
}

// Spaces alone don't count as input. The password is not among the required texts, so a form
// without one passes.
bool SoftphoneSettingsSheetState::profileFormComplete(const QString& username, const QString& domain, const QString& wssUrl)
{
    return !username.trimmed().isEmpty() && !domain.trimmed().isEmpty() && !wssUrl.trimmed().isEmpty();
}

// Makes the account from the typed texts and does not check them; `saveProfile` tests completeness
// first. The time is a parameter, so the result depends on the arguments alone.
SipAccountProfile SoftphoneSettingsSheetState::buildProfile(const SipProfileForm& form, const QString& editedId, qint64 nowMs)
{
    SipAccountProfile p;
    const QString username = form.username.trimmed();
    const QString domain = form.domain.trimmed();
    // Editing keeps the id, so the save addresses the same account. A new one joins time and
    // username: at 1700000000000 with " 1005 " the id is "sip_1700000000000_1005". The username is
    // appended after arg has run, so a percent sign in it is not read as a placeholder.
    p.id = editedId.isEmpty() ? QStringLiteral("sip_%1_").arg(nowMs) + username : editedId;
    p.label = form.label.trimmed();
    if (p.label.isEmpty())
        p.label = QStringLiteral("SIP ") + username + QLatin1Char('@') + domain;
    p.wssUrl = form.wssUrl.trimmed();
    p.domain = domain;
    p.extensionNumber = username;
    p.password = form.password.trimmed();
    p.displayName = form.displayName.trimmed();
    if (p.displayName.isEmpty())
        p.displayName = QStringLiteral("Ext ") + username;
    p.isPrimaryWorkspace = false;
    return p;
}

// Maps a property name from QML to one member of the change set and converts the value to that
// member's type. A new setting needs its own branch here; an unknown name is logged and leaves the
// change set empty.
SoftphoneSettings SoftphoneSettingsSheetState::withField(const SoftphoneSettings& settings, const QString& field,
                                                         const QVariant& value)
{
    SoftphoneSettings::Changes c;
    if (field == QLatin1String("preferredCodec"))
        c.preferredCodec = value.toString();
    else if (field == QLatin1String("echoCancellation"))
        c.echoCancellation = value.toBool();
    else if (field == QLatin1String("noiseSuppression"))
        c.noiseSuppression = value.toBool();
    else if (field == QLatin1String("autoGainControl"))
        c.autoGainControl = value.toBool();
    else if (field == QLatin1String("turnRelayOnly"))
        c.turnRelayOnly = value.toBool();
    else if (field == QLatin1String("dtmfMode"))
        c.dtmfMode = value.toString();
    else if (field == QLatin1String("registerExpiresSec"))
        c.registerExpiresSec = value.toInt();
    else if (field == QLatin1String("autoAnswerEnabled"))
        c.autoAnswerEnabled = value.toBool();
    else if (field == QLatin1String("autoAnswerDelaySec"))
        c.autoAnswerDelaySec = value.toInt();
    else if (field == QLatin1String("agoraFallbackEnabled"))
        c.agoraFallbackEnabled = value.toBool();
    else
        qWarning().noquote() << "SoftphoneSettingsSheetState: no setting" << field;
    return settings.copyWith(c);
}

// --- accounts ------------------------------------------------------------------------------

void SoftphoneSettingsSheetState::requestProfileDialog(const QVariant& profile)
{
    std::optional<SipAccountProfile> edited;
    // An empty or foreign value counts as a request to add an account, so QML can pass null for
    // that.
    if (profile.canConvert<SipAccountProfile>() && profile.isValid())
        edited = profile.value<SipAccountProfile>();
    QString reason = QStringLiteral("Authenticate to add a custom SIP account");
    if (edited)
        reason = profileReason(edited->label);
    // The account is captured by value because the answer comes after this method has returned. A
    // failed check ends the flow silently and no dialog opens.
    m_profileCheck.run([reason](QuorvexController& c) { return c.verifySensitiveAction(reason); },
                       [this, edited](bool passed) {
                           if (!passed)
                               return;
                           QVariant value;
                           if (edited)
                               value = QVariant::fromValue(*edited);
                           Q_EMIT profileDialogRequested(value);
                       });
}

void SoftphoneSettingsSheetState::saveProfile(const QString& editedId, const QString& label, const QString& username,
                                              const QString& displayName, const QString& domain, const QString& wssUrl,
                                              const QString& password, bool activate)
{
    // Stops an incomplete form without a notice; the dialog can ask `profileFormComplete`
    // beforehand to show why.
    if (!profileFormComplete(username, domain, wssUrl))
        return;
    // Filled by position, and the six members are all strings, so a swapped pair would still
    // compile. The order must match the declaration of `SipProfileForm`.
    const SipProfileForm form{label, username, displayName, domain, wssUrl, password};
    const SipAccountProfile profile = buildProfile(form, editedId, QDateTime::currentMSecsSinceEpoch());
    // The notice takes the label from the built account, so a blank label field is announced by
    // its filled-in name.
    m_saveProfile.run([profile, activate](QuorvexController& c) { return c.addOrUpdateSipProfile(profile, activate); },
                      [this, label = profile.label]() { Q_EMIT noticeRequested(QStringLiteral("Saved SIP profile ") + label); });
}

void SoftphoneSettingsSheetState::activateProfile(const QString& id)
{
    if (QuorvexController* c = controller())
        c->activateSipProfile(id);
}

void SoftphoneSettingsSheetState::deleteProfile(const QString& id)
{
    if (QuorvexController* c = controller())
        c->deleteSipProfile(id);
}

// One answer covers every refused text: no account comes back, and the notice names both accepted
// forms. On success the notice uses the label of the imported account.
void SoftphoneSettingsSheetState::importPayload(const QString& text)
{
    m_import.run([text](QuorvexController& c) { return c.importSipProvisioningPayload(text); },
                 [this](const std::optional<SipAccountProfile>& imported) {
                     if (!imported)
                         Q_EMIT noticeRequested(QStringLiteral("Invalid provisioning payload. Check URI or JSON format."));
                     else
                         Q_EMIT noticeRequested(QStringLiteral("Imported & activated ") + imported->label);
                 });
}

// Common path of the copy and QR commands, which differ only in where the URI ends up. Nothing is
// asked of the user when there is no active account or nothing to export.
void SoftphoneSettingsSheetState::shareProvisionUri(bool toClipboard)
{
    const QuorvexController* c = controller();
    const std::optional<SipAccountProfile> active = c ? c->activeSipProfile() : std::nullopt;
    if (!c || !active || c->exportActiveSipProvisioningUri().isEmpty())
        return;
    const QString reason = profileReason(active->label);
    m_provisionCheck.run([reason](QuorvexController& check) { return check.verifySensitiveAction(reason); },
                         [this, toClipboard](bool passed) {
                             // The URI is read again after the check instead of being captured
                             // before it. The controller or the active account may have changed
                             // while the user was answering, and an empty result then ends the
                             // flow.
                             const QString uri = controller() ? controller()->exportActiveSipProvisioningUri() : QString();
                             if (!passed || uri.isEmpty())
                                 return;
                             if (!toClipboard) {
                                 Q_EMIT qrRequested(uri);
                                 return;
                             }
                             QGuiApplication::clipboard()->setText(uri);
                             Q_EMIT noticeRequested(QStringLiteral("Copied active SIP Provision URI to clipboard"));
                         });
}

void SoftphoneSettingsSheetState::copyProvisionUri() { shareProvisionUri(true); }

void SoftphoneSettingsSheetState::showProvisionQr() { shareProvisionUri(false); }

// --- settings --------------------------------------------------------------------------------

void SoftphoneSettingsSheetState::writeSetting(const QString& field, const QVariant& value)
{
    // Not awaited: the control shows the controller's value, which moves when it is saved.
    if (QuorvexController* c = controller())
        c->updateSoftphoneSettings(withField(c->softphoneSettings(), field, value));
}

// The answer is kept as text and becomes the last line of `wakeupText`; each new answer replaces
// the one before.
void SoftphoneSettingsSheetState::verifyHeartbeat()
{
    m_heartbeat.run([](QuorvexController& c) { return c.sendPushHeartbeat(); },
                    [this](const QString& result) { m_heartbeatResult = result; });
}

// The answer is an optional error: a value is shown to the user as it stands, and no value means
// the configuration was saved.
void SoftphoneSettingsSheetState::saveAgoraConfig(const QString& certificate, const QString& appId, bool enabled)
{
    m_saveAgora.run([area = ai(), certificate, appId, enabled] { return area->saveAgoraConfig(certificate, appId, enabled); },
                    [this](const std::optional<QString>& error) {
                        if (error)
                            Q_EMIT noticeRequested(*error);
                        else
                            Q_EMIT noticeRequested(QStringLiteral("Saved Agora 3+ Group Meeting configuration"));
                    });
}

void SoftphoneSettingsSheetState::loadOutputs()
{
    m_loadOutputs.run([](QuorvexController& c) { return c.listAudioOutputs(); },
                      [this](const QList<AudioOutputDevice>& devices) {
                          // The new answer replaces the list instead of adding to it, so repeated
                          // loads don't pile up duplicates and unplugged devices drop out.
                          m_outputs.clear();
                          for (const AudioOutputDevice& d : devices)
                              m_outputs.append(choice(d.id, d.label));
                      });
}

// The controller wants the label along with the id, so the label is looked up in the loaded list.
// An id that isn't listed, or a call before the list is loaded, selects nothing.
void SoftphoneSettingsSheetState::selectOutput(const QString& id)
{
    QuorvexController* c = controller();
    if (!c)
        return;
    for (const QVariant& output : std::as_const(m_outputs)) {
        const QVariantMap o = output.toMap();
        if (o.value(QStringLiteral("value")).toString() == id)
            c->selectAudioOutput(id, o.value(QStringLiteral("label")).toString());
    }
}

} // namespace quorvex
