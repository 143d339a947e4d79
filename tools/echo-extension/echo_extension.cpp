#include "echo-extension/echo_extension.h"

#include "media/media_runtime.h"
#include "services/webrtc_call_media.h"

#include <QPointer>
#include <QTimer>

namespace quorvex::echo {

EchoMediaFactory::EchoMediaFactory(std::chrono::milliseconds delay)
    : m_delay(delay)
{
}

bool EchoMediaFactory::available()
{
    return media::MediaRuntime::ensureInitialized() && media::MediaRuntime::hasElement("interaudiosrc")
        && media::MediaRuntime::hasElement("interaudiosink");
}

GstElement* EchoMediaFactory::createAudioSource(const QString&)
{
    m_channel = QStringLiteral("quorvex-echo-%1").arg(++m_calls);
    GstElement* source = gst_element_factory_make("interaudiosrc", nullptr);
    if (!source)
        return nullptr;
    // Silence until the far side is heard; 10 ms blocks like a capture device.
    g_object_set(source, "channel", m_channel.toUtf8().constData(), "latency-time", guint64(10'000'000), nullptr);
    return source;
}

GstElement* EchoMediaFactory::createVideoSource(const QString&)
{
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    if (source)
        g_object_set(source, "is-live", TRUE, nullptr);
    return source;
}

GstElement* EchoMediaFactory::createAudioSink(const QString&)
{
    // The queue holds what waits for its turn, so the call's receive path never stalls.
    const QByteArray description = QStringLiteral(
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=48000 ! "
        "queue max-size-buffers=0 max-size-bytes=0 max-size-time=%1 ! "
        "interaudiosink name=echo channel=%2 sync=true ts-offset=%3")
        .arg(qint64(std::chrono::nanoseconds(m_delay).count()) * 2 + 1'000'000'000)
        .arg(m_channel)
        .arg(qint64(std::chrono::nanoseconds(m_delay).count()))
        .toUtf8();
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    g_clear_error(&error);
    return bin;
}

QList<media::MediaDeviceInfo> EchoMediaFactory::devices(media::MediaDeviceInfo::Kind) { return {}; }

EchoExtension::EchoExtension(EchoAccount account, std::chrono::milliseconds delay, QStringList localAddresses,
                             QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
{
    QPointer<EchoExtension> self(this);
    SipEngineCallbacks callbacks;
    callbacks.onIncomingCall = [self](const QString&, const QString&, const QString&) {
        // Answered on the next turn: the engine is still announcing the call.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            ++self->m_answered;
            self->m_engine->answerIncoming(false);
        });
    };
    callbacks.onRegistrationChanged = [self](SipRegStatus status, std::optional<QString> message) {
        if (self)
            Q_EMIT self->registrationChanged(status, message.value_or(QString()));
    };
    callbacks.onCallEnded = [self](const QString& callId, const QString& cause, bool) {
        if (self)
            Q_EMIT self->callEnded(callId, cause);
    };
    m_engine = std::make_unique<SipEngine>(std::move(callbacks));
    m_engine->setCallWaiting(false);
    m_engine->setMediaFactory(
        std::make_shared<WebRtcCallMediaFactory>(std::make_shared<EchoMediaFactory>(delay), std::move(localAddresses)));
}

EchoExtension::~EchoExtension() = default;

QCoro::Task<void> EchoExtension::start()
{
    prepareCallMedia();
    SipRegistrationConfig config;
    config.wssUrl = m_account.wssUrl;
    config.domain = m_account.domain;
    config.extension = m_account.extension;
    config.password = m_account.password;
    config.displayName = m_account.displayName;
    config.iceServers = m_account.iceServers;
    // What comes back must be what went in: no processing of the echo.
    config.settings.echoCancellation = false;
    config.settings.noiseSuppression = false;
    config.settings.autoGainControl = false;
    co_await m_engine->connectAndRegister(std::move(config));
}

} // namespace quorvex::echo
