/*
 * Matches two events that can come in either order: wake() brings the native screen's uuid,
 * sipIncoming() the SIP call id. Whichever comes second calls link(), which carries out what was
 * already decided on one side. While unlinked at most one of the two ids is held, and an early
 * answer or decline waits in m_screenAnsweredEarly or m_screenEndedAt. sipEnded() or reset()
 * clears the pair for the next call.
 */
#include "services/native_call_coordinator.h"

#include "config/timing.h"

namespace quorvex {

NativeCallCoordinator::NativeCallCoordinator(VoipPushService* bridge, std::function<void()> onAnswer,
                                             std::function<void(const QString&)> onEndFromScreen,
                                             std::function<void()> onLinked, Clock clock)
    : m_bridge(bridge),
      m_onAnswer(std::move(onAnswer)),
      m_onEndFromScreen(std::move(onEndFromScreen)),
      m_onLinked(std::move(onLinked)),
      m_clock(std::move(clock))
{
}

void NativeCallCoordinator::reportCallEnded(const QString& uuid)
{
    if (m_bridge)
        m_bridge->reportCallEnded(uuid);
}

void NativeCallCoordinator::answerCall(const QString& uuid)
{
    if (m_bridge)
        m_bridge->answerCall(uuid);
}

void NativeCallCoordinator::callLinked(const QString& uuid)
{
    if (m_bridge)
        m_bridge->callLinked(uuid);
}

void NativeCallCoordinator::wake(const QString& uuid)
{
    // A repeated push for the same uuid must not wipe an answer or decline already noted.
    if (uuid.isEmpty() || m_nativeUuid == uuid)
        return;
    if (m_linked) {
        // One call at a time: a second call screen is ended at once.
        reportCallEnded(uuid);
        return;
    }
    // A newer screen replaces one still waiting for its call; one the user has already ended needs
    // no second report.
    if (m_nativeUuid && !m_screenEndedAt)
        reportCallEnded(*m_nativeUuid);
    m_nativeUuid = uuid;
    m_screenAnsweredEarly = false;
    m_screenEndedAt.reset();
    if (m_sipCallId)
        link();
}

void NativeCallCoordinator::sipIncoming(const QString& callId)
{
    if (m_linked)
        return;
    m_sipCallId = callId;
    m_answeredInApp = false;
    // A decline counts only for a SIP call that comes soon after it. Past the window the old
    // screen is forgotten and this call stays unlinked, so it is not ended by a stale decline; a
    // gap exactly as long as the window still declines.
    if (m_screenEndedAt && m_clock() - *m_screenEndedAt > Timing::of(Delay::CoordinatorDeclineWindow)) {
        m_nativeUuid.reset();
        m_screenEndedAt.reset();
    }
    if (m_nativeUuid)
        link();
}

void NativeCallCoordinator::link()
{
    // Set before the callbacks run, so that a sipEnded() called from inside one finds the pair
    // linked and clears it whole.
    m_linked = true;
    // The decline is checked first and wins over an early answer. The id is copied because the
    // callback may lead to sipEnded(), which resets m_sipCallId.
    if (m_screenEndedAt) {
        const QString callId = m_sipCallId.value_or(QString());
        if (m_onEndFromScreen)
            m_onEndFromScreen(callId);
        return;
    }
    const QString uuid = m_nativeUuid.value_or(QString());
    callLinked(uuid);
    if (m_onLinked)
        m_onLinked();
    if (m_answeredInApp) {
        answerCall(uuid);
    } else if (m_screenAnsweredEarly) {
        m_answeredInApp = true;
        if (m_onAnswer)
            m_onAnswer();
    }
}

void NativeCallCoordinator::appAnswered(const QString& callId)
{
    if (m_sipCallId != callId)
        return;
    m_answeredInApp = true;
    if (m_linked)
        answerCall(m_nativeUuid.value_or(QString()));
}

void NativeCallCoordinator::screenAnswered(const QString& uuid)
{
    // Once answered on either side, a further screen answer is dropped, so m_onAnswer does not run
    // twice for one call.
    if (m_nativeUuid != uuid || m_answeredInApp)
        return;
    if (m_linked) {
        m_answeredInApp = true;
        if (m_onAnswer)
            m_onAnswer();
    } else {
        m_screenAnsweredEarly = true;
    }
}

void NativeCallCoordinator::screenEnded(const QString& uuid)
{
    if (m_nativeUuid != uuid)
        return;
    if (m_linked) {
        const QString callId = m_sipCallId.value_or(QString());
        if (m_onEndFromScreen)
            m_onEndFromScreen(callId);
    } else {
        // No SIP call to end yet: the time is kept for sipIncoming() to judge.
        m_screenEndedAt = m_clock();
        m_screenAnsweredEarly = false;
    }
}

void NativeCallCoordinator::screenExpired(const QString& uuid)
{
    if (m_nativeUuid != uuid)
        return;
    m_nativeUuid.reset();
    m_screenAnsweredEarly = false;
    m_screenEndedAt.reset();
}

void NativeCallCoordinator::sipEnded(const QString& callId)
{
    if (m_sipCallId != callId)
        return;
    // A screen declined before linking is already gone and gets no report. A screen ended while
    // linked leaves m_screenEndedAt empty, so its uuid is reported here.
    if (m_linked && !m_screenEndedAt && m_nativeUuid)
        reportCallEnded(*m_nativeUuid);
    if (m_linked) {
        m_nativeUuid.reset();
        m_screenEndedAt.reset();
    }
    m_sipCallId.reset();
    m_linked = false;
    m_answeredInApp = false;
    m_screenAnsweredEarly = false;
}

void NativeCallCoordinator::reset()
{
    if (m_nativeUuid)
        reportCallEnded(*m_nativeUuid);
    m_nativeUuid.reset();
    m_sipCallId.reset();
    m_linked = false;
    m_answeredInApp = false;
    m_screenAnsweredEarly = false;
    m_screenEndedAt.reset();
}

} // namespace quorvex
