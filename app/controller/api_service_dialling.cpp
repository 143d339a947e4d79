// Placing calls, the CRM caller lookup and the power dialer.
//
// Placing a call gives a medium haptic impulse (nothing on a desktop).

#include "controller/api_service.h"

#include "controller/admin_area.h"

#include "config/timing.h"
#include "platform/haptic_feedback.h"
#include "platform/key_click_sound.h"
#include "services/call_permissions.h"
#include "services/rest_path.h"
#include "services/sip_engine.h"

#include <QCoroTimer>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// A number as the CRM merge compares it: its digits alone, so "+1 555-0100" and
// "15550100" are the same number.
QString crmKey(const QString& number) { return rest::digitsOnly(number); }

} // namespace

// ---- the dial pad ----

void QuorvexController::playKeyClick()
{
    // Made at the first press: most sessions never open the dial pad.
    if (!m_keyClick && m_keyClickFactory)
        m_keyClick = m_keyClickFactory();
    if (m_keyClick)
        m_keyClick->click();
}

// ---- placing a call ----

void QuorvexController::startOutboundCall(const QString& number, const std::optional<QString>& label, bool video)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return;
    // A call in progress is never replaced unseen: it would go on without an owner.
    if (m_call->activeCall()) {
        m_startup.lastActionError = QStringLiteral("A call is already in progress. End it before placing another.");
        notify(Area::Startup);
        return;
    }
    haptics().mediumImpact();
    m_calls.endedByUser = false;
    // A caller still ringing is turned away as a decline would, not left ringing unseen.
    if (m_call->incomingCallAlert())
        declineIncomingCall();
    m_call->setIncomingCallAlert(std::nullopt);
    m_dialling.crmCallerProfile.reset();
    ++m_dialling.crmCallRound;
    clearAgoraSession();
    m_call->setConsultLimitNotice(std::nullopt);
    m_call->setCallConnected(false);

    const QDateTime now = clockNow();
    ActiveSoftphoneCall call;
    call.callUuid = QStringLiteral("sip_") + QString::number(now.toMSecsSinceEpoch());
    call.label = label ? *label : _resolveDestinationLabel(trimmed);
    call.number = trimmed;
    call.isIncoming = false;
    call.startedAt = now;
    call.isVideo = video;
    call.isCameraEnabled = video;
    m_call->setActiveCall(call);
    m_call->setCallSeconds(0);
    m_call->setCallOverlayExpanded(true);
    m_call->setRecordingActive(_ownRecordingPolicyIsAlways());
    lookupCrmCaller(trimmed); // not awaited
    notify({Area::Calls, Area::Dialling});
    _startLiveOutboundSipCall(trimmed, video); // not awaited
}

QCoro::Task<void> QuorvexController::_startLiveOutboundSipCall(QString number, bool video)
{
    QPointer<QuorvexController> self(this);
    const std::optional<ActiveSoftphoneCall> placed = m_call->activeCall();
    if (!placed)
        co_return;
    // After each wait the placement goes on only for its own call: a hang-up ends it, and a
    // call placed meanwhile has a placement of its own.
    const QString callId = placed->callUuid;
    const auto stillPlacing = [this, self, callId] {
        return self && m_call->activeCall() && m_call->activeCall()->callUuid == callId;
    };

    m_startup.lastActionError.reset();
    const std::optional<QString> refusal = co_await CallPermissions::ensureForCall(video);
    if (!stillPlacing())
        co_return;
    if (refusal) {
        m_startup.lastActionError = *refusal;
        if (!refusal->startsWith(QLatin1String("Camera"))) {
            _handleSipCallEnded(callId, QStringLiteral("NO_MICROPHONE"), true);
            notify(Area::Startup);
            co_return;
        }
        video = false; // placed without the camera; the notice says why
        notify(Area::Startup);
    }

    if (m_sip.registeredExtension.isEmpty() && isAdminUser()) {
        const QList<PbxExtension>& extensions = m_admin->extensions();
        if (!extensions.isEmpty()) {
            auto withPassword = std::find_if(extensions.cbegin(), extensions.cend(),
                                             [](const PbxExtension& e) { return !e.sipPassword.isEmpty(); });
            const PbxExtension& chosen = withPassword != extensions.cend() ? *withPassword : extensions.first();
            if (!chosen.extensionNumber.isEmpty()) {
                m_sip.registeredExtension = chosen.extensionNumber;
                notify(Area::Sip);
            }
        }
    }

    if (!m_sipEngine->isRegistered() && !m_sipEngine->isConnected()) {
        co_await _registerActiveSipExtension();
        if (!self)
            co_return;
        for (int poll = 0; poll < 26; ++poll) {
            if (!stillPlacing())
                co_return; // hung up while waiting
            if (m_sipEngine->isRegistered() || m_sipEngine->isConnected() || m_sip.sipStatus == SipRegStatus::failed)
                break;
            co_await QCoro::sleepFor(Timing::of(Delay::SipRegisterWaitPoll));
        }
    }

    if (!stillPlacing())
        co_return;
    const bool sent = co_await m_sipEngine->makeCall(number, video);
    if (sent || !stillPlacing())
        co_return;
    // The engine always leaves its reason when it refuses.
    m_startup.lastActionError = m_sipEngine->lastCallError();
    _handleSipCallEnded(callId, QStringLiteral("SIP_CALL_FAILED"), true);
    notify(Area::Startup);
}

QString QuorvexController::_resolveDestinationLabel(const QString& number) const
{
    static const QList<QPair<QString, QString>> fixed = {
        {QStringLiteral("9196"), QStringLiteral("FreeSWITCH Echo Test (9196)")},
        {QStringLiteral("9999"), QStringLiteral("HD Hold Music Stream (9999)")},
        {QStringLiteral("600"), QStringLiteral("Support Ring Group (600)")},
        {QStringLiteral("3000"), QStringLiteral("Executive Conf Bridge (3000)")},
        {QStringLiteral("1001"), QStringLiteral("Support Agent Ext 1001")},
        {QStringLiteral("1002"), QStringLiteral("Sales Specialist Ext 1002")},
    };
    for (const auto& [dialled, label] : fixed)
        if (number == dialled)
            return label;
    for (const PbxExtension& extension : m_admin->extensions())
        if (extension.extensionNumber == number)
            return extension.callerIdName;
    if (number.startsWith(QLatin1Char('+')))
        return QStringLiteral("Carrier PSTN Route");
    return QStringLiteral("SIP Destination");
}

// ---- the CRM caller lookup ----

QCoro::Task<std::optional<CrmCallerProfile>> QuorvexController::lookupCrmCaller(QString number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    notify(Area::Dialling);
    const quint64 round = m_dialling.crmCallRound;
    const rest::Query query = {{QStringLiteral("number"), trimmed}};
    const QUrl url = rest::url(QUrl(m_core.baseUrl), QStringLiteral("/api/mobile/crm/lookup"), query);
    const rest::Operation operation = op("lookupCrmCaller", 5s);
    const rest::Reply reply = co_await rest::send(restSession(), "GET", url, operation);
    if (reply.dropped)
        co_return std::nullopt;
    const std::optional<CrmCallerProfile> profile = rest::readOne<CrmCallerProfile>(reply, operation);
    if (!profile) {
        notify(Area::Dialling); // the profile stays as it was
        co_return std::nullopt;
    }
    // The profile of an earlier caller stays off the call that came since: its screens show
    // only the profile of their own call.
    if (round == m_dialling.crmCallRound)
        m_dialling.crmCallerProfile = *profile;
    _syncCrmIdentityIntoActiveCall(*profile);
    notify({Area::Dialling, Area::Calls});
    co_return profile;
}

void QuorvexController::_syncCrmIdentityIntoActiveCall(const CrmCallerProfile& profile)
{
    if (!profile.matched || profile.contactName.isEmpty())
        return;
    // Whole numbers are compared: an empty or short key would be found inside another
    // call's number and rename the wrong call.
    const QString key = crmKey(profile.number);
    if (key.isEmpty())
        return;
    QString name = profile.contactName;
    if (!profile.company.isEmpty())
        name += QStringLiteral(" • ") + profile.company;
    if (std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert(); alert && crmKey(alert->callerNumber) == key) {
        alert->callerName = name;
        m_call->setIncomingCallAlert(alert);
    }
    if (std::optional<ActiveSoftphoneCall> active = m_call->activeCall(); active && crmKey(active->number) == key) {
        active->label = name;
        m_call->setActiveCall(active);
    }
}

// Hooks of the calls area.

void QuorvexController::clearCrmCallerProfile()
{
    ++m_dialling.crmCallRound; // a call rings
    if (!m_dialling.crmCallerProfile)
        return;
    m_dialling.crmCallerProfile.reset();
    Q_EMIT diallingChanged(); // the caller's notification follows
}

void QuorvexController::startCrmCallerLookup(const QString& number) { lookupCrmCaller(number); }

// ---- the power dialer ----

std::optional<PowerDialEntry> QuorvexController::currentPowerDialTarget() const
{
    const int index = m_dialling.powerDialIndex;
    if (index < 0 || index >= m_dialling.powerDialTargets.size())
        return std::nullopt;
    return m_dialling.powerDialTargets.at(index);
}

void QuorvexController::startPowerDialer(const QList<PowerDialEntry>& entries)
{
    QList<PowerDialEntry> leads;
    for (const PowerDialEntry& entry : entries)
        if (!entry.number.trimmed().isEmpty())
            leads.append(entry);
    m_dialling.powerDialTargets = leads;
    m_dialling.powerDialIndex = 0;
    notify(Area::Dialling);
}

void QuorvexController::stopPowerDialer()
{
    m_dialling.powerDialTargets.clear();
    m_dialling.powerDialIndex = 0;
    notify(Area::Dialling);
}

void QuorvexController::advancePowerDialer()
{
    if (m_dialling.powerDialIndex + 1 < m_dialling.powerDialTargets.size()) {
        ++m_dialling.powerDialIndex;
        notify(Area::Dialling);
        return;
    }
    stopPowerDialer();
}

void QuorvexController::dialCurrentPowerTarget()
{
    if (const std::optional<PowerDialEntry> lead = currentPowerDialTarget())
        startOutboundCall(lead->number, lead->name);
}

// ---- QML views ----

QVariant QuorvexController::crmCallerProfileValue() const
{
    return m_dialling.crmCallerProfile ? QVariant::fromValue(*m_dialling.crmCallerProfile) : QVariant();
}

QVariant QuorvexController::currentPowerDialTargetValue() const
{
    const std::optional<PowerDialEntry> lead = currentPowerDialTarget();
    return lead ? QVariant::fromValue(*lead) : QVariant();
}

} // namespace quorvex
