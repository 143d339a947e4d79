#pragma once

#include "services/voip_push_service.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvex {

// Pairs the native call screen (known by the push's uuid) with the SIP call that
// arrives later (known by its call id), so that an answer or a decline on one side
// is carried out once on the other. One pair at a time; UI thread.
class NativeCallCoordinator {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    NativeCallCoordinator(VoipPushService* bridge, std::function<void()> onAnswer,
                          std::function<void(const QString& sipCallId)> onEndFromScreen, std::function<void()> onLinked,
                          Clock clock = &std::chrono::steady_clock::now);

    void wake(const QString& uuid);
    void sipIncoming(const QString& callId);
    void appAnswered(const QString& callId);
    void sipEnded(const QString& callId);
    void reset();

    void screenAnswered(const QString& uuid);
    void screenEnded(const QString& uuid);
    void screenExpired(const QString& uuid);

    const std::optional<QString>& nativeUuid() const { return m_nativeUuid; }
    const std::optional<QString>& sipCallId() const { return m_sipCallId; }
    bool linked() const { return m_linked; }
    bool answeredInApp() const { return m_answeredInApp; }
    bool screenAnsweredEarly() const { return m_screenAnsweredEarly; }
    const std::optional<std::chrono::steady_clock::time_point>& screenEndedAt() const { return m_screenEndedAt; }

private:
    void link();
    void reportCallEnded(const QString& uuid);
    void answerCall(const QString& uuid);
    void callLinked(const QString& uuid);

    QPointer<VoipPushService> m_bridge;
    std::function<void()> m_onAnswer;
    std::function<void(const QString&)> m_onEndFromScreen;
    std::function<void()> m_onLinked;
    Clock m_clock;

    std::optional<QString> m_nativeUuid;
    std::optional<QString> m_sipCallId;
    bool m_linked = false;
    bool m_answeredInApp = false;
    bool m_screenAnsweredEarly = false;
    std::optional<std::chrono::steady_clock::time_point> m_screenEndedAt;
};

} // namespace quorvex
