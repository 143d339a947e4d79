// In-call operations: mute, hold, keypad tones, transfer, the consult call and its
// completion, the three-way merge, recording, park, flip, audio output, camera, the video
// renderers and the overlay's expanded state.
//
// Haptic impulses and the key click go through the platform's layer, which does nothing on
// a desktop.

#include "controller/api_service.h"

#include "platform/haptic_feedback.h"
#include "services/sip_engine.h"

namespace quorvex {

namespace {

const QString kNoActiveCall = QStringLiteral("No active call");

} // namespace

bool QuorvexController::hasConsultCall() const
{
    const std::optional<QString> target = m_call->consultTarget();
    return target && !target->isEmpty();
}

media::VideoRenderer* QuorvexController::localVideoRenderer() const { return m_sipEngine->localRenderer(); }

media::VideoRenderer* QuorvexController::remoteVideoRenderer() const { return m_sipEngine->remoteRenderer(); }

void QuorvexController::changeActiveCall(const ActiveSoftphoneCall::Changes& changes)
{
    if (const std::optional<ActiveSoftphoneCall> active = m_call->activeCall())
        m_call->setActiveCall(active->copyWith(changes));
}

// ---- device-side ----

void QuorvexController::toggleMute()
{
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!active)
        return;
    haptics().selectionClick();
    ActiveSoftphoneCall::Changes changes;
    changes.isMuted = !active->isMuted;
    changeActiveCall(changes);
    m_sipEngine->setMuted(*changes.isMuted);
    notify(Area::Calls);
}

void QuorvexController::syncNativeMute(const QString& uuid, bool muted)
{
    Q_UNUSED(uuid); // the native screen shows one call: ours
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (active && active->isMuted != muted)
        toggleMute();
}

void QuorvexController::toggleHold()
{
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!active)
        return;
    haptics().mediumImpact();
    ActiveSoftphoneCall::Changes changes;
    changes.isOnHold = !active->isOnHold;
    changeActiveCall(changes);
    m_sipEngine->setHold(*changes.isOnHold);
    notify(Area::Calls);
}

void QuorvexController::sendDtmf(const QString& tones)
{
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!active)
        return;
    haptics().lightImpact();
    haptics().keyClick();
    m_sipEngine->sendDtmf(tones);
    ActiveSoftphoneCall::Changes changes;
    changes.dtmfSent = active->dtmfSent + tones;
    changeActiveCall(changes);
    notify(Area::Calls);
}

void QuorvexController::transferActiveCall(const QString& target)
{
    if (!m_call->activeCall())
        return;
    haptics().mediumImpact();
    ActiveSoftphoneCall::Changes changes;
    changes.transferredTo = target;
    changeActiveCall(changes);
    m_call->setConsultLimitNotice(std::nullopt);
    notify(Area::Calls);
    // The outcome comes back through the engine's reports: the call ends when it took,
    // `onTransferFailed` when it did not.
    m_sipEngine->transfer(target);
}

void QuorvexController::onTransferFailed(const QString& callId, const QString& reason)
{
    // The engine's primary call is the one shown (an outgoing call is shown under a local id).
    std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    const sip::SipUaCall* primary = m_sipEngine->activeCall();
    if (!active || !active->transferredTo || !primary || SipEngine::callIdOf(primary) != callId)
        return;
    // copyWith keeps a transfer target once set; a transfer that did not happen has none.
    active->transferredTo.reset();
    m_call->setActiveCall(active);
    // Shown in the transfer panel, where the transfer was asked for.
    m_call->setConsultLimitNotice(reason);
    notify(Area::Calls);
}

QCoro::Task<bool> QuorvexController::startConsultCall(QString target)
{
    const QString trimmed = target.trimmed();
    if (!m_call->activeCall() || trimmed.isEmpty())
        co_return false;
    if (hasConsultCall()) {
        m_call->setConsultLimitNotice(QStringLiteral(
            "P2P supports 1-on-1 + 1 consult (+1 max). Further adds blocked — escalate to Agora Group Meeting!"));
        notify(Area::Calls);
        co_return false;
    }
    m_call->setConsultLimitNotice(std::nullopt);
    haptics().mediumImpact();
    ActiveSoftphoneCall::Changes changes;
    changes.isOnHold = true;
    changeActiveCall(changes);
    notify(Area::Calls);
    // The consult's target and progress come back through the engine's consult reports.
    co_return m_sipEngine->startConsultCall(trimmed);
}

void QuorvexController::cancelConsultCall()
{
    haptics().lightImpact();
    m_call->setConsultTarget(std::nullopt);
    m_call->setConsultStatus(std::nullopt);
    ActiveSoftphoneCall::Changes changes;
    changes.isOnHold = false;
    changeActiveCall(changes);
    m_sipEngine->cancelConsultCall();
    notify(Area::Calls);
}

QCoro::Task<QList<AudioOutputDevice>> QuorvexController::listAudioOutputs()
{
    QList<AudioOutputDevice> outputs = m_sipEngine->listAudioOutputDevices();
    if (outputs.isEmpty())
        outputs = {{QStringLiteral("earpiece"), QStringLiteral("Phone Earpiece")},
                   {QStringLiteral("speaker"), QStringLiteral("Loudspeaker")}};
    co_return outputs;
}

QCoro::Task<void> QuorvexController::selectAudioOutput(QString id, QString label)
{
    QPointer<QuorvexController> self(this);
    m_callOps.audioOutputLabel = label;
    if (id == QLatin1String("speaker") || id == QLatin1String("earpiece")) {
        const bool speaker = id == QLatin1String("speaker");
        co_await m_sipEngine->setSpeaker(speaker);
        if (!self)
            co_return;
    } else {
        m_sipEngine->selectAudioOutput(id); // a device that is gone is only logged
    }
    ActiveSoftphoneCall::Changes changes;
    changes.isSpeaker = label.toLower().contains(QLatin1String("speaker"));
    changeActiveCall(changes);
    notify({Area::CallOps, Area::Calls});
}

QCoro::Task<void> QuorvexController::switchCallCamera()
{
    m_sipEngine->switchCamera(); // the engine logs a failure; the screen has nothing to show for it
    co_return;
}

void QuorvexController::toggleCallCamera()
{
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!active)
        return;
    ActiveSoftphoneCall::Changes changes;
    changes.isVideo = true;
    changes.isCameraEnabled = !active->isCameraEnabled;
    changeActiveCall(changes);
    m_sipEngine->setCameraEnabled(*changes.isCameraEnabled);
    notify(Area::Calls);
}

void QuorvexController::setCallOverlayExpanded(bool expanded)
{
    m_call->setCallOverlayExpanded(expanded);
    notify(Area::Calls);
}

// ---- switch-side ----

QCoro::Task<CallControlResult> QuorvexController::callControl(QString action, std::optional<Json> extra,
                                                               std::function<void()> applied)
{
    const std::optional<ActiveSoftphoneCall> active = m_call->activeCall();
    if (!active) {
        CallControlResult none;
        none.message = kNoActiveCall;
        co_return none;
    }
    QPointer<QuorvexController> self(this);
    const QString callId = active->callUuid;
    const CallControlResult result = co_await _postCallControl(action, std::move(extra));
    if (!self)
        co_return result;
    // The change belongs to the call it was asked for: one that ended meanwhile, or a call
    // that took its place, is left alone.
    const std::optional<ActiveSoftphoneCall> now = m_call->activeCall();
    if (result.ok && now && now->callUuid == callId && applied)
        applied();
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::completeWarmTransfer()
{
    if (m_call->activeCall() && !hasConsultCall()) {
        // Without a consult the switch would hand the caller to nobody and we would hang up.
        CallControlResult refused;
        refused.message = QStringLiteral("No consult call to complete");
        co_return refused;
    }
    Json extra = Json::object();
    extra["target"] = json::str(m_call->consultTarget().value_or(QString()));
    const std::function<void()> applied = [this] {
        m_call->setConsultTarget(std::nullopt);
        m_call->setConsultStatus(std::nullopt);
        hangupCall();
        // Our own leg to the target ends too: left up, it would keep the microphone open
        // to the target with no call on screen.
        if (m_sipEngine->consultCall())
            m_sipEngine->cancelConsultCall();
        notify(Area::Calls);
    };
    const CallControlResult result = co_await callControl(QStringLiteral("warm_transfer"), extra, applied);
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::mergeThreeWayConference()
{
    const std::function<void()> applied = [this] {
        ActiveSoftphoneCall::Changes changes;
        changes.isOnHold = false;
        changes.transferredTo = QStringLiteral("3-WAY CONF (") + m_call->consultTarget().value_or(QString())
            + QLatin1Char(')');
        changeActiveCall(changes);
        m_call->setConsultTarget(std::nullopt);
        m_call->setConsultStatus(std::nullopt);
        notify(Area::Calls);
    };
    const CallControlResult result = co_await callControl(QStringLiteral("conference_merge"), std::nullopt, applied);
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::toggleCallRecording()
{
    const bool start = !m_call->recordingActive();
    const std::function<void()> applied = [this, start] {
        m_call->setRecordingActive(start);
        notify(Area::Calls);
    };
    QString action = QStringLiteral("record_stop");
    if (start)
        action = QStringLiteral("record_start");
    const CallControlResult result = co_await callControl(action, std::nullopt, applied);
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::parkActiveCall()
{
    const std::function<void()> applied = [this] {
        ActiveSoftphoneCall::Changes changes;
        changes.transferredTo = QStringLiteral("Parked");
        changeActiveCall(changes);
        notify(Area::Calls);
    };
    const CallControlResult result = co_await callControl(QStringLiteral("park"), std::nullopt, applied);
    co_return result;
}

QCoro::Task<CallControlResult> QuorvexController::flipActiveCall()
{
    // The switch moves the call to another device of ours; nothing changes here.
    const std::function<void()> nothing;
    const CallControlResult result = co_await callControl(QStringLiteral("flip"), std::nullopt, nothing);
    co_return result;
}

} // namespace quorvex
