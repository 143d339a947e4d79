#include "screens/softphone/softphone_settings_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

namespace quorvex {

namespace {

QVariantMap choice(const QVariant& value, const QString& label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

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

void SoftphoneSettingsSheetState::controllerReplaced()
{
    QObject::disconnect(m_sipListener);
    QObject::disconnect(m_sessionListener);
    if (QuorvexController* c = controller()) {
        m_sipListener = connect(c, &QuorvexController::sipChanged, this, &SoftphoneSettingsSheetState::_refreshProfiles);
        m_sessionListener =
            connect(c, &QuorvexController::sessionChanged, this, &SoftphoneSettingsSheetState::_refreshProfiles);
    }
    _refreshProfiles();
}

void SoftphoneSettingsSheetState::_refreshProfiles()
{
    const QuorvexController* c = controller();
    m_profiles.setRecords(c ? c->sipProfiles() : QList<SipAccountProfile>());
}

void SoftphoneSettingsSheetState::setTabIndex(int index)
{
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT changed();
}

QString SoftphoneSettingsSheetState::activeProfileId() const
{
    const QuorvexController* c = controller();
    const std::optional<SipAccountProfile> active = c ? c->activeSipProfile() : std::nullopt;
    return active ? active->id : QString();
}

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

QString SoftphoneSettingsSheetState::encryptionText() const
{
    const QString ice = settings().turnRelayOnly ? QStringLiteral("TURN Relay Only (Peer IP Hidden)")
                                                 : QStringLiteral("Adaptive STUN + TURN");
    return QStringList{QStringLiteral("• Signaling: SIP over WSS (TLS 1.3 encrypted)"),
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
    if (m_heartbeatResult)
        lines << *m_heartbeatResult;
    return lines.join(QLatin1Char('\n'));
}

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

QString SoftphoneSettingsSheetState::defaultWssUrl()
{
    return QStringLiteral("wss://") + defaultSipDomain() + QStringLiteral("/sip-ws");
}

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

bool SoftphoneSettingsSheetState::profileFormComplete(const QString& username, const QString& domain, const QString& wssUrl)
{
    return !username.trimmed().isEmpty() && !domain.trimmed().isEmpty() && !wssUrl.trimmed().isEmpty();
}

SipAccountProfile SoftphoneSettingsSheetState::buildProfile(const SipProfileForm& form, const QString& editedId, qint64 nowMs)
{
    SipAccountProfile p;
    const QString username = form.username.trimmed();
    const QString domain = form.domain.trimmed();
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
    if (profile.canConvert<SipAccountProfile>() && profile.isValid())
        edited = profile.value<SipAccountProfile>();
    requestProfileDialogAsync(edited);
}

QCoro::Task<void> SoftphoneSettingsSheetState::requestProfileDialogAsync(std::optional<SipAccountProfile> profile)
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return;
    QString reason = QStringLiteral("Authenticate to add a custom SIP account");
    if (profile)
        reason = profileReason(profile->label);
    const bool passed = co_await c->verifySensitiveAction(reason);
    if (!self || !passed)
        co_return;
    QVariant value;
    if (profile)
        value = QVariant::fromValue(*profile);
    Q_EMIT profileDialogRequested(value);
}

void SoftphoneSettingsSheetState::saveProfile(const QString& editedId, const QString& label, const QString& username,
                                              const QString& displayName, const QString& domain, const QString& wssUrl,
                                              const QString& password, bool activate)
{
    saveProfileAsync(SipProfileForm{label, username, displayName, domain, wssUrl, password}, editedId, activate);
}

QCoro::Task<void> SoftphoneSettingsSheetState::saveProfileAsync(SipProfileForm form, QString editedId, bool activate)
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c || !profileFormComplete(form.username, form.domain, form.wssUrl))
        co_return;
    const SipAccountProfile profile = buildProfile(form, editedId, QDateTime::currentMSecsSinceEpoch());
    co_await c->addOrUpdateSipProfile(profile, activate);
    if (!self)
        co_return;
    Q_EMIT noticeRequested(QStringLiteral("Saved SIP profile ") + profile.label);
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

void SoftphoneSettingsSheetState::importPayload(const QString& text) { importPayloadAsync(text); }

QCoro::Task<void> SoftphoneSettingsSheetState::importPayloadAsync(QString text)
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return;
    const std::optional<SipAccountProfile> imported = co_await c->importSipProvisioningPayload(text);
    if (!self)
        co_return;
    if (!imported) {
        Q_EMIT noticeRequested(QStringLiteral("Invalid provisioning payload. Check URI or JSON format."));
        co_return;
    }
    Q_EMIT noticeRequested(QStringLiteral("Imported & activated ") + imported->label);
}

QCoro::Task<QString> SoftphoneSettingsSheetState::_verifiedProvisionUri()
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return QString();
    const QString uri = c->exportActiveSipProvisioningUri();
    const std::optional<SipAccountProfile> active = c->activeSipProfile();
    if (uri.isEmpty() || !active)
        co_return QString();
    const bool passed = co_await c->verifySensitiveAction(profileReason(active->label));
    if (!self || !passed)
        co_return QString();
    co_return uri;
}

void SoftphoneSettingsSheetState::copyProvisionUri() { copyProvisionUriAsync(); }

QCoro::Task<void> SoftphoneSettingsSheetState::copyProvisionUriAsync()
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    const QString uri = co_await _verifiedProvisionUri();
    if (!self || uri.isEmpty())
        co_return;
    QGuiApplication::clipboard()->setText(uri);
    Q_EMIT noticeRequested(QStringLiteral("Copied active SIP Provision URI to clipboard"));
}

void SoftphoneSettingsSheetState::showProvisionQr() { showProvisionQrAsync(); }

QCoro::Task<void> SoftphoneSettingsSheetState::showProvisionQrAsync()
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    const QString uri = co_await _verifiedProvisionUri();
    if (!self || uri.isEmpty())
        co_return;
    Q_EMIT qrRequested(uri);
}

// --- settings --------------------------------------------------------------------------------

void SoftphoneSettingsSheetState::writeSetting(const QString& field, const QVariant& value) { writeSettingAsync(field, value); }

QCoro::Task<void> SoftphoneSettingsSheetState::writeSettingAsync(QString field, QVariant value)
{
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return;
    const SoftphoneSettings next = withField(c->softphoneSettings(), field, value);
    co_await c->updateSoftphoneSettings(next);
}

void SoftphoneSettingsSheetState::verifyHeartbeat() { verifyHeartbeatAsync(); }

QCoro::Task<void> SoftphoneSettingsSheetState::verifyHeartbeatAsync()
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return;
    const QString result = co_await c->sendPushHeartbeat();
    if (!self)
        co_return;
    m_heartbeatResult = result;
    Q_EMIT changed();
}

void SoftphoneSettingsSheetState::saveAgoraConfig(const QString& certificate, const QString& appId, bool enabled)
{
    saveAgoraConfigAsync(certificate, appId, enabled);
}

QCoro::Task<void> SoftphoneSettingsSheetState::saveAgoraConfigAsync(QString certificate, QString appId, bool enabled)
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<AiArea> ai(this->ai());
    if (!ai)
        co_return;
    const std::optional<QString> error = co_await ai->saveAgoraConfig(certificate, appId, enabled);
    if (!self)
        co_return;
    if (error) {
        Q_EMIT noticeRequested(*error);
        co_return;
    }
    Q_EMIT noticeRequested(QStringLiteral("Saved Agora 3+ Group Meeting configuration"));
}

void SoftphoneSettingsSheetState::loadOutputs() { loadOutputsAsync(); }

QCoro::Task<void> SoftphoneSettingsSheetState::loadOutputsAsync()
{
    QPointer<SoftphoneSettingsSheetState> self(this);
    QPointer<QuorvexController> c(controller());
    if (!c)
        co_return;
    const QList<AudioOutputDevice> devices = co_await c->listAudioOutputs();
    if (!self)
        co_return;
    m_outputs.clear();
    for (const AudioOutputDevice& d : devices)
        m_outputs.append(choice(d.id, d.label));
    Q_EMIT changed();
}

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
