// Calls: the ringing call, the call in progress, the call timers, ringing, the local call
// records, the display wake lock and the native call screen.

#include "controller/api_service.h"
#include "controller/display_name.h"
#include "models/shown_text.h"

#include "controller/liveops_area.h"

#include "config/timing.h"
#include "platform/display_wake_lock.h"
#include "platform/haptic_feedback.h"
#include "services/call_alert_service.h"
#include "services/call_permissions.h"
#include "services/native_call_coordinator.h"
#include "services/sip_engine.h"

namespace quorvex {

namespace {

const QString kDefaultCompany = QStringLiteral("Quorvex Enterprise");

// Local time as ISO-8601 without a zone: the time has milliseconds (Qt keeps no microseconds).
QString localTimestamp(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Why a call we placed ended unanswered, in the engine's words where it has any.
QString placementFailureText(const QString& number, const QString& cause)
{
    const QString text = QStringLiteral("Call to ") + number + QStringLiteral(" failed");
    if (cause.isEmpty() || cause == QLatin1String("CALL_FAILED") || cause == QLatin1String("NORMAL_CLEARING"))
        return text + QLatin1Char('.');
    return text + QStringLiteral(": ") + cause;
}

} // namespace

void QuorvexController::bindCallCallbacks(SipEngineCallbacks& callbacks)
{
    QPointer<QuorvexController> self(this);
    const auto incoming = [self](const QString& callId, const QString& name, const QString& number) {
        if (self)
            self->_handleSipIncomingCall(callId, name, number);
    };
    // A waiting call is announced like a new one.
    callbacks.onIncomingCall = incoming;
    callbacks.onCallWaiting = incoming;
    callbacks.onCallConnecting = [self](const QString& callId) {
        if (self)
            self->_handleSipCallConnecting(callId);
    };
    callbacks.onCallRinging = [self](const QString& callId) {
        if (self)
            self->_handleSipCallRinging(callId);
    };
    callbacks.onCallConnected = [self](const QString& callId) {
        if (self)
            self->_handleSipCallConnected(callId);
    };
    callbacks.onCallEnded = [self](const QString& callId, const QString& cause, bool failed) {
        if (self)
            self->_handleSipCallEnded(callId, cause, failed);
    };
    callbacks.onSecondaryCallEnded = [self](const QString& callId, const QString& role, const QString& cause) {
        if (self)
            self->_handleSipSecondaryCallEnded(callId, role, cause);
    };
    callbacks.onHeldCallResumed = [self](const QString&) {
        if (self)
            self->_resumeHeldCall();
    };
    // Without an active call these reports change nothing.
    const auto changeActiveCall = [self](const ActiveSoftphoneCall::Changes& changes) {
        if (!self || !self->m_call->activeCall())
            return;
        self->m_call->setActiveCall(self->m_call->activeCall()->copyWith(changes));
        self->notify(Area::Calls);
    };
    callbacks.onHoldChanged = [changeActiveCall](bool held) {
        ActiveSoftphoneCall::Changes changes;
        changes.isOnHold = held;
        changeActiveCall(changes);
    };
    callbacks.onRemoteHoldChanged = [changeActiveCall](bool held) {
        ActiveSoftphoneCall::Changes changes;
        changes.isHeldByRemote = held;
        changeActiveCall(changes);
    };
    callbacks.onMuteChanged = [changeActiveCall](bool muted) {
        ActiveSoftphoneCall::Changes changes;
        changes.isMuted = muted;
        changeActiveCall(changes);
    };
    callbacks.onVideoStateChanged = [changeActiveCall](bool video, bool cameraEnabled) {
        ActiveSoftphoneCall::Changes changes;
        changes.isVideo = video;
        changes.isCameraEnabled = cameraEnabled;
        changeActiveCall(changes);
    };
    callbacks.onConsultStateChanged = [self](std::optional<QString> target, std::optional<QString> status, bool) {
        if (!self)
            return;
        self->m_call->setConsultTarget(std::move(target));
        self->m_call->setConsultStatus(std::move(status));
        self->notify(Area::Calls);
    };
    callbacks.onQualitySample = [self](const CallQualitySample& sample) {
        if (!self)
            return;
        // Through the call state alone: a sample every two seconds reaches only its readers.
        self->m_call->setCallQualitySample(sample);
        self->checkCallQualityTelemetry(sample);
    };
}

NativeCallCoordinator* QuorvexController::nativeCallsCoordinator()
{
    if (!m_nativeCalls) {
        QPointer<QuorvexController> self(this);
        m_nativeCalls = std::make_unique<NativeCallCoordinator>(
            m_voipPush,
            [self] {
                if (self)
                    self->answerFromNativeScreen();
            },
            [self](const QString& sipCallId) {
                if (self)
                    self->_endCallFromPhoneScreen(sipCallId);
            },
            [self] {
                if (self)
                    self->stopRinging();
            });
    }
    return m_nativeCalls.get();
}

bool QuorvexController::callInProgress() const
{
    return m_call->activeCall() || m_call->incomingCallAlert();
}

void QuorvexController::stopRinging()
{
    // Not awaited: whoever asks goes on in the same turn.
    m_callAlerts->stopRingingAndClearNotification();
}

void QuorvexController::resetNativeCalls()
{
    if (m_nativeCalls)
        m_nativeCalls->reset();
}

void QuorvexController::cancelCallTimers()
{
    if (m_calls.callTicker)
        m_calls.callTicker->stop();
    if (m_calls.autoAnswerTimer)
        m_calls.autoAnswerTimer->stop();
}

DisplayWakeLock& QuorvexController::displayWakeLock()
{
    if (!m_wakeLock)
        m_wakeLock = DisplayWakeLock::platformDefault();
    return *m_wakeLock;
}

HapticFeedback& QuorvexController::haptics()
{
    if (!m_haptics)
        m_haptics = HapticFeedback::platformDefault();
    return *m_haptics;
}

// ---- the engine's reports ----

void QuorvexController::_handleSipIncomingCall(const QString& callId, const QString& displayName,
                                               const QString& announcedNumber)
{
    // The caller chooses the number too: shown without control or direction characters.
    const QString number = shown_text::plainNumber(announcedNumber);
    // A caller declined on the native call screen is turned away for a while, unseen.
    if (m_calls.lastDeclinedAt && number == m_calls.lastDeclinedNumber && !m_call->activeCall()
        && m_calls.lastDeclinedAt->msecsTo(clockNow()) < Timing::ms(Delay::RedialGuard)) {
        m_calls.turnedAwayCallId = callId;
        m_sipEngine->hangup();
        return;
    }
    // The desktop has no haptics.
    clearCrmCallerProfile();
    // A colleague is named as the company's directory names the extension now (the name
    // their phone sends is the one it registered with); anyone else chooses their own name,
    // shown only bounded. The number stays as it came.
    QString name = boundedDisplayName(extensionName(number));
    if (name.isEmpty())
        name = boundedDisplayName(displayName);
    if (name.isEmpty())
        name = QStringLiteral("Unknown");
    m_call->setIncomingCallAlert(IncomingCallAlert{callId, name, number,
                                                   QStringLiteral("Ext ") + m_sip.registeredExtension
                                                       + QStringLiteral(" • Live SIP")});
    NativeCallCoordinator* coordinator = nativeCallsCoordinator();
    const bool nativeScreenOwnsCall = coordinator->nativeUuid() && !coordinator->screenEndedAt();
    if (!nativeScreenOwnsCall)
        m_callAlerts->triggerIncomingCallAlert(name, number, m_sip.registeredExtension); // not awaited
    startCrmCallerLookup(number);

    if (m_calls.autoAnswerTimer)
        m_calls.autoAnswerTimer->stop();
    if (m_sip.softphoneSettings.autoAnswerEnabled && !dndEnabled() && !m_call->activeCall())
        startAutoAnswer(callId);
    notify(Area::Calls);
    coordinator->sipIncoming(callId);
}

void QuorvexController::startAutoAnswer(const QString& callId)
{
    if (!m_calls.autoAnswerTimer) {
        m_calls.autoAnswerTimer = std::make_unique<QTimer>();
        m_calls.autoAnswerTimer->setSingleShot(true);
    }
    QTimer* timer = m_calls.autoAnswerTimer.get();
    timer->disconnect();
    // Only the call it was started for, and never beside a call in progress.
    connect(timer, &QTimer::timeout, this, [this, callId] {
        const std::optional<IncomingCallAlert>& alert = m_call->incomingCallAlert();
        if (alert && alert->callUuid == callId && !m_call->activeCall())
            answerIncomingCall(false);
    });
    timer->start(Timing::scaled(std::chrono::seconds(m_sip.softphoneSettings.autoAnswerDelaySec)));
}

void QuorvexController::_handleSipCallConnecting(const QString& callId)
{
    Q_UNUSED(callId);
    m_call->setCallConnected(false);
    notify(Area::Calls);
}

void QuorvexController::_handleSipCallRinging(const QString& callId)
{
    Q_UNUSED(callId);
    m_call->setCallConnected(false);
    if (m_call->activeCall() && !m_call->activeCall()->isIncoming)
        m_callAlerts->startOutboundRingback(); // not awaited
    notify(Area::Calls);
}

void QuorvexController::_handleSipCallConnected(const QString& callId)
{
    Q_UNUSED(callId);
    displayWakeLock().enable();
    m_call->setCallConnected(true);
    // The timer counts from the moment the media connects.
    m_call->setCallSeconds(0);
    stopRinging();
    _startCallTicker();
    notify(Area::Calls);
}

void QuorvexController::_handleSipCallEnded(const QString& callId, const QString& cause, bool failed)
{
    if (!m_calls.turnedAwayCallId.isEmpty() && callId == m_calls.turnedAwayCallId) {
        m_calls.turnedAwayCallId.clear();
        return; // a redial turned away at once: no call of ours
    }
    nativeCallsCoordinator()->sipEnded(callId);
    cancelCallTimers();
    stopRinging();

    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    const std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert();
    // A waiting call still rings when the call in progress ended.
    const bool keepAlert = active && alert && alert->callUuid != callId;
    // A call we placed that ended before it was answered, without the user hanging up, is
    // a failed placement: it says why (unless the placement said so already).
    const bool placementFailed = active && !active->isIncoming && !m_call->callConnected() && !m_calls.endedByUser;
    m_calls.endedByUser = false;
    const bool reportFailure = placementFailed && !m_startup.lastActionError;
    if (reportFailure)
        m_startup.lastActionError = placementFailureText(active->number, cause);
    if (active) {
        QString disposition = QStringLiteral("NO_ANSWER");
        if (failed)
            disposition = QStringLiteral("FAILED");
        else if (m_call->callConnected())
            disposition = QStringLiteral("ANSWERED");
        _recordLocalCdr(*active, disposition, cause);
    } else if (alert) {
        m_call->setMissedCallBadge(m_call->missedCallBadge() + 1);
        recordUnansweredCall(*alert, failed ? QStringLiteral("FAILED") : QStringLiteral("NO_ANSWER"), cause,
                              kDefaultCompany);
    }

    m_call->setActiveCall(std::nullopt);
    m_call->setCallQualitySample(std::nullopt);
    m_call->setConsultTarget(std::nullopt);
    m_call->setConsultStatus(std::nullopt);
    clearAgoraSession();
    m_call->setConsultLimitNotice(std::nullopt);
    if (!keepAlert)
        m_call->setIncomingCallAlert(std::nullopt);
    m_call->setCallOverlayExpanded(false);
    m_call->setCallConnected(false);
    m_call->setRecordingActive(false);
    m_call->setCallSeconds(0);
    // With a held call the display stays awake: the engine takes it back next.
    if (!m_call->heldCall())
        displayWakeLock().disable();
    // The call list (`liveOps.cdrs`) holds this device's records too.
    if (reportFailure)
        notify({Area::Calls, Area::LiveOps, Area::Startup});
    else
        notify({Area::Calls, Area::LiveOps});
    startCallListsRefresh();
}

void QuorvexController::_handleSipSecondaryCallEnded(const QString& callId, const QString& role, const QString& cause)
{
    nativeCallsCoordinator()->sipEnded(callId);
    if (role == QLatin1String("held")) {
        m_call->setHeldCall(std::nullopt);
    } else {
        if (const std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert()) {
            stopRinging();
            m_call->setMissedCallBadge(m_call->missedCallBadge() + 1);
            recordUnansweredCall(*alert, QStringLiteral("NO_ANSWER"), cause, QString());
        }
        m_call->setIncomingCallAlert(std::nullopt);
    }
    notify({Area::Calls, Area::LiveOps});
}

void QuorvexController::_resumeHeldCall()
{
    const std::optional<ActiveSoftphoneCall> held = m_call->heldCall();
    if (!held)
        return;
    ActiveSoftphoneCall::Changes resumed;
    resumed.isOnHold = false;
    m_call->setActiveCall(held->copyWith(resumed));
    m_call->setHeldCall(std::nullopt);
    m_call->setCallConnected(true);
    m_call->setCallSeconds(int(held->startedAt.secsTo(clockNow())));
    m_call->setCallOverlayExpanded(true);
    _startCallTicker();
    notify(Area::Calls);
}

void QuorvexController::_startCallTicker()
{
    if (!m_calls.callTicker) {
        m_calls.callTicker = std::make_unique<QTimer>();
        connect(m_calls.callTicker.get(), &QTimer::timeout, this, [this] {
            if (!m_call->activeCall()) {
                m_calls.callTicker->stop();
                return;
            }
            // Through the call state alone: the timer's readers and nobody else.
            m_call->setCallSeconds(m_call->callSeconds() + 1);
        });
    }
    m_calls.callTicker->start(Timing::of(Delay::CallTicker));
}

// ---- answering, declining, hanging up ----

void QuorvexController::answerIncomingCall(bool video)
{
    if (m_calls.autoAnswerTimer)
        m_calls.autoAnswerTimer->stop();
    const std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert();
    if (!alert)
        return;
    haptics().mediumImpact();
    stopRinging();
    nativeCallsCoordinator()->appAnswered(alert->callUuid);
    m_call->setIncomingCallAlert(std::nullopt);

    const std::optional<ActiveSoftphoneCall> current = m_call->activeCall();
    const bool isWaiting = current.has_value();
    if (current) {
        ActiveSoftphoneCall::Changes onHold;
        onHold.isOnHold = true;
        m_call->setHeldCall(current->copyWith(onHold));
    }
    m_call->setCallConnected(false);
    ActiveSoftphoneCall call;
    call.callUuid = alert->callUuid;
    call.label = alert->callerName;
    call.number = alert->callerNumber;
    call.isIncoming = true;
    call.startedAt = clockNow();
    call.isVideo = video;
    call.isCameraEnabled = video;
    m_call->setActiveCall(call);
    m_call->setCallSeconds(0);
    m_call->setCallOverlayExpanded(true);
    m_call->setRecordingActive(_ownRecordingPolicyIsAlways());
    _answerLive(video, isWaiting); // not awaited
    notify(Area::Calls);
}

QCoro::Task<void> QuorvexController::_answerLive(bool video, bool isWaiting)
{
    QPointer<QuorvexController> self(this);
    const std::optional<QString> refusal = co_await CallPermissions::ensureForCall(video);
    if (!self)
        co_return;
    // A call that kept ringing as the waiting call after the call in progress ended is
    // still the engine's waiting call.
    const bool waiting = isWaiting || (!m_sipEngine->hasPrimaryCall() && m_sipEngine->waitingCall());
    if (refusal) {
        m_startup.lastActionError = *refusal;
        if (!refusal->startsWith(QLatin1String("Camera"))) {
            if (waiting)
                m_sipEngine->rejectWaiting();
            else
                m_sipEngine->hangup();
            notify({Area::Calls, Area::Startup});
            co_return;
        }
        video = false; // answered without the camera; the notice says why
        notify(Area::Startup);
    }
    if (waiting)
        m_sipEngine->answerWaiting(video);
    else
        co_await m_sipEngine->answerIncoming(video);
}

void QuorvexController::declineIncomingCall()
{
    if (m_calls.autoAnswerTimer)
        m_calls.autoAnswerTimer->stop();
    haptics().lightImpact();
    stopRinging();
    const std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert();
    // Cleared before the engine hears of it: the engine reports the end at once, and a
    // declined call is no missed call.
    m_call->setIncomingCallAlert(std::nullopt);
    if (alert) {
        const bool waiting = m_call->activeCall() || (!m_sipEngine->hasPrimaryCall() && m_sipEngine->waitingCall());
        if (waiting)
            m_sipEngine->rejectWaiting(); // busy
        else
            m_sipEngine->hangup();
        recordUnansweredCall(*alert, QStringLiteral("CALL_REJECTED"), QStringLiteral("USER_BUSY"), kDefaultCompany);
    }
    notify({Area::Calls, Area::LiveOps});
}

void QuorvexController::hangupCall()
{
    haptics().mediumImpact();
    stopRinging();
    if (!m_sipEngine->hasPrimaryCall()) {
        // No SIP call behind it (an outbound call still waiting for the registration).
        if (m_calls.callTicker)
            m_calls.callTicker->stop();
        if (const std::optional<ActiveSoftphoneCall> active = m_call->activeCall()) {
            QString cause = QStringLiteral("NORMAL_CLEARING");
            if (active->transferredTo)
                cause = QStringLiteral("BLIND_TRANSFER_") + *active->transferredTo;
            _recordLocalCdr(*active, QStringLiteral("ANSWERED"), cause);
        }
        m_call->setActiveCall(std::nullopt);
        m_call->setCallQualitySample(std::nullopt);
        m_call->setConsultTarget(std::nullopt);
        m_call->setConsultStatus(std::nullopt);
        m_call->setCallOverlayExpanded(false);
        m_call->setCallConnected(false);
        m_call->setRecordingActive(false);
        m_call->setCallSeconds(0);
        if (m_call->heldCall())
            _resumeHeldCall();
        notify({Area::Calls, Area::LiveOps});
        return;
    }
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    m_calls.endedByUser = true;
    m_sipEngine->hangup();
    // The engine usually reports the end within hangup(); only a call it let go of without
    // a report is ended here, so that the end is never handled twice.
    const bool unreported = active && m_call->activeCall() && m_call->activeCall()->callUuid == active->callUuid;
    if (!m_sipEngine->hasPrimaryCall() && unreported)
        _handleSipCallEnded(active->callUuid, QStringLiteral("NORMAL_CLEARING"), false);
}

void QuorvexController::answerFromNativeScreen() { answerIncomingCall(false); }

void QuorvexController::_endCallFromPhoneScreen(const QString& sipCallId)
{
    const std::optional<IncomingCallAlert> alert = m_call->incomingCallAlert();
    if (alert && alert->callUuid == sipCallId) {
        m_calls.lastDeclinedNumber = alert->callerNumber;
        m_calls.lastDeclinedAt = clockNow();
        declineIncomingCall();
    } else if (m_call->activeCall() && m_call->activeCall()->callUuid == sipCallId) {
        hangupCall();
    }
}

// ---- local call records ----

void QuorvexController::_recordLocalCdr(const ActiveSoftphoneCall& call, const QString& disposition,
                                        const QString& hangupCause)
{
    const int seconds = m_call->callSeconds();
    CdrRecord record;
    record.id = call.callUuid;
    record.direction = call.isIncoming ? QStringLiteral("inbound") : QStringLiteral("outbound");
    record.callerId = call.isIncoming ? call.number : m_sip.registeredExtension;
    record.calleeId = call.isIncoming ? m_sip.registeredExtension : call.number;
    record.durationSec = seconds;
    record.billableSec = seconds;
    // Internal extensions are free; the rest at 0.02 a minute, kept to four decimals.
    record.cost = call.number.size() < 6 ? 0.0 : QString::number(seconds / 60.0 * 0.02, 'f', 4).toDouble();
    record.disposition = disposition;
    record.hangupCause = hangupCause;
    const QString tenant = m_session.user ? m_session.user->tenantName : QString();
    record.companyName = tenant.isEmpty() ? kDefaultCompany : tenant;
    record.createdAt = localTimestamp(clockNow());
    record.crmContactName.clear();
    record.crmCompany.clear();
    record.noteCount = 0;
    record.hasRecording = false;
    m_calls.localCdrs.prepend(record);
}

void QuorvexController::recordUnansweredCall(const IncomingCallAlert& alert, const QString& disposition,
                                              const QString& hangupCause, const QString& companyFallback)
{
    CdrRecord record;
    record.id = alert.callUuid;
    record.direction = QStringLiteral("inbound");
    record.callerId = alert.callerNumber;
    record.calleeId = m_sip.registeredExtension;
    record.durationSec = 0;
    record.billableSec = 0;
    record.cost = 0.0;
    record.disposition = disposition;
    record.hangupCause = hangupCause;
    const QString tenant = m_session.user ? m_session.user->tenantName : QString();
    record.companyName = tenant.isEmpty() ? companyFallback : tenant;
    record.createdAt = localTimestamp(clockNow());
    record.noteCount = 0;
    record.hasRecording = false;
    m_calls.localCdrs.prepend(record);
}

bool QuorvexController::_ownRecordingPolicyIsAlways() const
{
    const std::optional<PbxExtension> own = tenantExtension(m_sip.registeredExtension);
    return own && own->recordingPolicy == QLatin1String("always");
}

// ---- hooks the neighbouring areas fill in ----

// The end of a call refreshes the reports and live operations; not awaited.
void QuorvexController::startCallListsRefresh()
{
    m_liveOps->fetchReportsData();
    m_liveOps->fetchLiveOps();
}

} // namespace quorvex
