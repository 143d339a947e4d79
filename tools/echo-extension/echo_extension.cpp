/*
 * Runs an echo party on a SIP user agent. Agent events arrive in callStateChanged(), which enters
 * an incoming call in m_calls, answers it a turn later and sets a timer once it is accepted. The
 * call's media joins a sink and a source by a channel name, and the sink applies the delay. At
 * each tick lookAtMedia() compares the packets received with the last look and hangs up a silent
 * call; the end event then removes the entry. A separate timer calls start() again after a lost
 * connection or a failed start.
 */
#include "echo-extension/echo_extension.h"

#include "config/app_config.h"
#include "config/timing.h"
#include "media/media_runtime.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call.h"
#include "sip/sip_user_agent.h"

#include <QPointer>

namespace quorvex::echo {

namespace {

// The final answers to a request inside the call that say the far side no longer has it,
// or cannot be reached at all: no such call, no answer, nowhere to send it (the SIP server
// says 500 or 477 when the caller's connection is gone), the connection lost.
bool farSideGone(int status)
{
    // Statuses outside the list leave the call up: a 200, but also a 405, with which a live party
    // turns down the method.
    switch (status) {
    case 404: case 408: case 410: case 477: case 480: case 481: case 482: case 483: case 484: case 485:
    case 500: case 502: case 503: case 604:
        return true;
    default:
        return false;
    }
}

} // namespace

EchoMediaFactory::EchoMediaFactory(std::chrono::milliseconds delay, QString channel)
    : m_delay(delay)
    , m_channel(std::move(channel))
{
}

bool EchoMediaFactory::available()
{
    return media::MediaRuntime::ensureInitialized() && media::MediaRuntime::hasElement("interaudiosrc")
        && media::MediaRuntime::hasElement("interaudiosink");
}

// Reads the channel that createAudioSink() writes, so both must use the same m_channel.
// latency-time is in nanoseconds and passes through variable arguments, which don't convert, hence
// the explicit guint64.
GstElement* EchoMediaFactory::createAudioSource(const QString&)
{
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

// The sink's clock makes the delay: ts-offset plays each buffer that much later. Only time limits
// the queue, as 0 switches the other two limits off, and it has room for twice the delay plus a
// second: 2000 ms gives an offset of 2'000'000'000 ns and a limit of 5'000'000'000 ns. The channel
// name stands unquoted, so it must not hold spaces.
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
    // TRUE gives the bin a ghost pad for the unlinked input of audioconvert, so it can be linked
    // like a single element.
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    g_clear_error(&error);
    return bin;
}

QList<media::MediaDeviceInfo> EchoMediaFactory::devices(media::MediaDeviceInfo::Kind) { return {}; }

EchoCallMediaFactory::EchoCallMediaFactory(std::chrono::milliseconds delay, QStringList localAddresses)
    : m_delay(delay)
    , m_localAddresses(std::move(localAddresses))
{
}

// The count rises before use, so the first call gets quorvex-echo-1 and the next quorvex-echo-2.
// The inner factory is built per call because an EchoMediaFactory has its channel fixed when it is
// made.
std::unique_ptr<sip::CallMedia> EchoCallMediaFactory::create(const sip::CallMediaConfig& config)
{
    const QString channel = QStringLiteral("quorvex-echo-%1").arg(++m_calls);
    WebRtcCallMediaFactory calls(std::make_shared<EchoMediaFactory>(m_delay, channel), m_localAddresses);
    return calls.create(config);
}

std::optional<QString> EchoCallMediaFactory::offerRefusal(const QString& offer) { return m_offers.offerRefusal(offer); }

EchoExtension::EchoExtension(EchoAccount account, std::chrono::milliseconds delay, QStringList localAddresses,
                             QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_ua(std::make_unique<sip::SipUserAgent>())
{
    m_config.wssUrl = QUrl(m_account.wssUrl);
    m_config.uri = QStringLiteral("sip:") + m_account.extension + QLatin1Char('@') + m_account.domain;
    m_config.authorizationUser = m_account.extension;
    m_config.password = m_account.password;
    m_config.displayName = m_account.displayName;
    m_config.userAgent = QStringLiteral("Quorvex/") + AppConfig::sipUserAgentVersion();
    m_config.iceServers = m_account.iceServers;
    m_ua->setListener(this);
    m_ua->setMediaFactory(std::make_shared<EchoCallMediaFactory>(delay, std::move(localAddresses)));
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &EchoExtension::start);
}

EchoExtension::~EchoExtension()
{
    // The listener goes first, so that events caused by stop() don't reach an object being
    // destroyed.
    m_ua->setListener(nullptr);
    m_ua->stop();
}

// Also the slot of m_reconnect, so it may run many times with the same m_config. A start that
// fails at once arms the timer again, and the attempts go on until one succeeds.
void EchoExtension::start()
{
    prepareCallMedia();
    if (const auto error = m_ua->start(m_config)) {
        Q_EMIT registrationChanged(SipRegStatus::failed, *error);
        m_reconnect.start(Timing::of(Delay::SocketReconnect));
    }
}

bool EchoExtension::isRegistered() const { return m_ua->isRegistered(); }

// The reason "close by local" marks a close from this side, which must not set off a reconnect.
void EchoExtension::transportStateChanged(const sip::SipUaTransportEvent& event)
{
    if (event.state == sip::SipUaTransportState::Connecting) {
        Q_EMIT registrationChanged(SipRegStatus::connecting, QString());
    } else if (event.state == sip::SipUaTransportState::Disconnected && event.reason != QLatin1String("close by local")) {
        // Started again with the same settings, the agent reconnects and keeps its calls.
        Q_EMIT registrationChanged(SipRegStatus::connecting, QStringLiteral("connection lost"));
        // A retry already pending keeps its time, so repeated disconnect events can't push it
        // back.
        if (!m_reconnect.isActive())
            m_reconnect.start(Timing::of(Delay::SocketReconnect));
    }
}

void EchoExtension::registrationStateChanged(const sip::SipUaRegistrationEvent& event)
{
    switch (event.state) {
    case sip::SipUaRegistrationState::Registered:
        Q_EMIT registrationChanged(SipRegStatus::registered, QString());
        break;
    case sip::SipUaRegistrationState::Unregistered:
        Q_EMIT registrationChanged(SipRegStatus::unregistered, event.cause);
        break;
    case sip::SipUaRegistrationState::RegistrationFailed:
        Q_EMIT registrationChanged(SipRegStatus::failed, event.cause);
        break;
    }
}

void EchoExtension::callStateChanged(sip::SipUaCall* call, const sip::SipCallEvent& event)
{
    using S = sip::SipCallState;
    switch (event.state) {
    case S::CallInitiation:
        if (call->direction() != sip::SipCallDirection::Incoming)
            return;
        // Entered while still unanswered, so activeCalls() counts such calls too.
        m_calls.insert(call->id(), Watch{call});
        // Answered on the next turn: the agent is still announcing the call.
        QTimer::singleShot(0, this, [this, call = QPointer<sip::SipUaCall>(call)] {
            if (!call || call->isEnded())
                return;
            sip::SipCallOptions options;
            // What comes back must be what went in: no processing of the echo.
            options.mediaConstraints = {
                {QStringLiteral("audio"), QVariantMap{{QStringLiteral("echoCancellation"), false},
                                                      {QStringLiteral("noiseSuppression"), false},
                                                      {QStringLiteral("autoGainControl"), false}}},
                {QStringLiteral("video"), false}};
            if (!call->answer(options))
                ++m_answered;
        });
        break;
    case S::Accepted:
    case S::Confirmed:
        // Both states lead here; the second finds the timer set and changes nothing.
        watch(call);
        break;
    case S::Failed:
    case S::Ended:
        // Removed before the signal, so a receiver that reads activeCalls() no longer counts this
        // call.
        forget(call->id());
        Q_EMIT callEnded(call->id(), event.cause.isEmpty() ? QStringLiteral("NORMAL_CLEARING") : event.cause);
        break;
    default:
        break;
    }
}

void EchoExtension::watch(sip::SipUaCall* call)
{
    auto it = m_calls.find(call->id());
    if (it == m_calls.end() || it->timer)
        return;
    // The timer repeats and carries the id, not an iterator, so a tick for a call already
    // forgotten finds no entry.
    it->timer = new QTimer(this);
    const QString id = call->id();
    connect(it->timer, &QTimer::timeout, this, [this, id] { lookAtMedia(id); });
    it->timer->start(Timing::of(Delay::EchoMediaTimeout));
}

void EchoExtension::forget(const QString& callId)
{
    // take() yields an empty Watch for an unknown id. deleteLater() lets a timeout signal of this
    // timer that is still running finish first.
    const Watch gone = m_calls.take(callId);
    if (gone.timer)
        gone.timer->deleteLater();
}

QCoro::Task<void> EchoExtension::lookAtMedia(QString callId)
{
    QPointer<EchoExtension> self(this);
    auto it = m_calls.find(callId);
    if (it == m_calls.end() || it->looking || !it->call || !it->call->media())
        co_return;
    // Keeps a second look from starting while the stats for this one are still awaited.
    it->looking = true;
    QPointer<sip::SipUaCall> call = it->call;
    const QList<sip::CallStatsReport> reports = co_await call->media()->getStats();
    // During the wait the extension or the call may have gone and m_calls may have changed, so the
    // old iterator can't be used and the entry is looked up again.
    if (!self || !call || call->isEnded())
        co_return;
    it = m_calls.find(callId);
    if (it == m_calls.end())
        co_return;
    it->looking = false;
    qint64 packets = 0;
    for (const sip::CallStatsReport& r : reports) {
        if (r.type == QLatin1String("inbound-rtp"))
            packets += r.values.value(QStringLiteral("packetsReceived")).toLongLong();
    }
    // `packets` starts at -1, so the first look passes even with nothing received (0 > -1). A
    // second look that again finds 0 fails, so a call silent from the start ends after two timer
    // periods, not one.
    const bool arrived = packets > it->packets;
    it->packets = packets;
    if (arrived)
        co_return;
    if (call->isRemoteHold()) {
        // A held caller may send nothing: it is asked instead whether it still has the call.
        if (auto* sipCall = qobject_cast<sip::SipCall*>(call.data()))
            sipCall->askFarSide([self, call, callId](int status) {
                // The answer may come after the call or the extension is gone. If the status
                // leaves the call up, the next silent look while on hold asks again.
                if (!self || !call || call->isEnded() || !farSideGone(status))
                    return;
                qInfo().noquote() << QStringLiteral("echo: held call %1 is gone from the far side (%2): ending it")
                                         .arg(callId)
                                         .arg(status);
                call->hangup();
            });
        co_return;
    }
    qInfo().noquote() << QStringLiteral("echo: no media from call %1 for %2 ms: ending it")
                             .arg(callId)
                             .arg(Timing::of(Delay::EchoMediaTimeout).count());
    call->hangup();
}

} // namespace quorvex::echo
