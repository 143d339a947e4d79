#pragma once

#include "platform/method_channel.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvex {

// The bridge to the native VoIP-push and call-screen side over its platform
// channel (UI thread). On the desktop nobody answers: every request fails, the
// bridge stays unavailable and sends nothing.
class VoipPushService : public QObject {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("io.lumidex.quorvex/voip_push");

    // The owner's callbacks, in the order the native events are listed.
    struct Callbacks {
        std::function<void(const QString& uuid)> onCallAnswer;
        std::function<void(const QString& uuid)> onCallEnd;
        std::function<void(const QString& uuid)> onCallExpired;
        std::function<void(const QString& uuid, bool muted)> onCallMute;
        std::function<void(const QMap<QString, ChannelValue>& data)> onIncomingVoipWake;
        std::function<void(const QString& deviceToken, const QString& voipToken)> onTokensUpdated;
    };

    // Without a messenger the library's end of the process link is used.
    explicit VoipPushService(BinaryMessenger* messenger = nullptr, QObject* parent = nullptr);

    // Runs once: installs the handler for native events, asks for the push tokens,
    // then replays the events the native side queued before we were ready.
    QCoro::Task<void> initialize(Callbacks callbacks);

    bool initialized() const { return m_initialized; }
    bool available() const { return m_available; }
    const QString& deviceToken() const { return m_deviceToken; }
    const QString& voipToken() const { return m_voipToken; }
    const QString& apnsToken() const { return m_apnsToken; }

    bool hasNativeToken() const;
    // "device_token" and "voip_token", each only when known; never the Apple token.
    QMap<QString, QString> registrationTokens() const;

    // Tell the native side; only while it is available. Failures are ignored.
    QCoro::Task<void> reportCallEnded(QString uuid);
    QCoro::Task<void> answerCall(QString uuid);
    QCoro::Task<void> callLinked(QString uuid);

private:
    void handleNativeEvent(const QString& method, const ChannelValue& arguments);
    QCoro::Task<void> tell(QString method, QString uuid);

    MethodChannel m_channel;
    Callbacks m_callbacks;
    bool m_initialized = false;
    bool m_available = false;
    QString m_deviceToken;
    QString m_voipToken;
    QString m_apnsToken;
};

} // namespace quorvex
