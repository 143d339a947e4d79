#pragma once

// A test phone beside the one under test: the account it registers with on the test SIP
// server, and callbacks that write its calls' progress into a log.

#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "models/call_quality_sample.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call.h"
#include "support/fake_call_media.h"
#include "sip-server/kamailio_server.h"

#include <QCoroTask>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace quorvex::testing {

// The controller's call media in a test through the SIP server: real WebRTC media with a
// test tone for a microphone (the tone's factory is returned) when `real`, scripted media
// otherwise. Real media needs GStreamer's elements: check `MediaRuntime::checkRequirements()`.
inline std::shared_ptr<media::TestMediaFactory> useControllerCallMedia(std::shared_ptr<sip::CallMediaFactory>& slot, bool real)
{
    if (!real) {
        slot = std::make_shared<FakeCallMediaFactory>();
        return nullptr;
    }
    media::MediaRuntime::prepareCertificate();
    auto sounds = std::make_shared<media::TestMediaFactory>(1000, 440);
    slot = std::make_shared<WebRtcCallMediaFactory>(sounds, QStringList{QStringLiteral("127.0.0.1")});
    return sounds;
}

// The SIP timings of the tests through the SIP server: room for a loaded machine.
inline void useSipServerTimings()
{
    using namespace std::chrono_literals;
    Timing::set(Delay::SipTransactionTimeout, 5000ms);
    Timing::set(Delay::SipKeepalive, 20000ms);
    Timing::set(Delay::IceGathering, 1800ms);
}

// Password "secret-<ext>", shown as "Test <ext>", and no audio processing, which would
// treat the test tones as noise.
inline SipRegistrationConfig testAccount(const sipserver::KamailioServer& server, const QString& extension)
{
    SipRegistrationConfig c;
    c.domain = server.domain();
    c.extension = extension;
    c.password = QStringLiteral("secret-") + extension;
    c.wssUrl = server.wsUrl();
    c.displayName = QStringLiteral("Test ") + extension;
    c.settings.echoCancellation = false;
    c.settings.noiseSuppression = false;
    c.settings.autoGainControl = false;
    return c;
}

// The media session of an engine's call; null with scripted media or no call.
inline media::MediaSession* sessionOf(const SipEngine* engine)
{
    auto* media = engine->activeCall() ? qobject_cast<WebRtcCallMedia*>(engine->activeCall()->media()) : nullptr;
    return media ? media->session() : nullptr;
}

// A softphone beside the one under test: an engine of its own with the given call media,
// and a log of everything the engine reports.
//   log: "incoming:<id>|<name>|<number>", "waiting:<id>|<name>|<number>", "connecting:<id>",
//        "ringing:<id>", "connected:<id>", "ended:<id>|<cause>|<1 when failed>",
//        "secondary:<id>|<role>|<cause>", "resumed:<id>", "consult:<target>|<status>|<1 when
//        connected>" ("-" for none), "hold:<0|1>" (our hold), "heldby:<0|1>" (the other party's),
//        "mute:<0|1>", "video:<video>|<camera>"
//   reg: "<status>|<message>", e.g. "registered|Registered"
struct TestPhone {
    QString ext;
    QStringList log;
    QStringList reg;
    QList<CallQualitySample> samples;
    std::shared_ptr<sip::CallMediaFactory> media;
    std::shared_ptr<media::TestMediaFactory> sounds; // the test sources, with real media only
    std::unique_ptr<SipEngine> engine;

    TestPhone(QString extension, std::shared_ptr<sip::CallMediaFactory> callMedia)
        : ext(std::move(extension)), media(std::move(callMedia))
    {
        engine = std::make_unique<SipEngine>(callbacks());
        engine->setMediaFactory(media);
    }

    // Real WebRTC media on test sources: a sine microphone of `tone` Hz and sinks that count
    // buffers of `expect` Hz, loopback ICE, and a DTLS certificate of its own when one is
    // given (as a phone on another machine has).
    static std::unique_ptr<TestPhone> withTones(QString extension, double tone, double expect, QString certificate = {})
    {
        auto sounds = std::make_shared<media::TestMediaFactory>(tone, expect);
        auto factory = std::make_shared<WebRtcCallMediaFactory>(sounds, QStringList{QStringLiteral("127.0.0.1")},
                                                                std::move(certificate));
        auto phone = std::make_unique<TestPhone>(std::move(extension), std::move(factory));
        phone->sounds = std::move(sounds);
        return phone;
    }

    // The log's entries that begin with `prefix`, without it.
    QStringList entries(const QString& prefix) const
    {
        QStringList out;
        for (const QString& e : log)
            if (e.startsWith(prefix))
                out << e.mid(prefix.size());
        return out;
    }
    bool saw(const QString& entry) const { return log.contains(entry); }
    bool sawPrefix(const QString& prefix) const
    {
        return std::any_of(log.cbegin(), log.cend(), [&](const QString& e) { return e.startsWith(prefix); });
    }
    // Whether a call with this id rang in, as a first or a waiting call.
    bool rang(const QString& id) const
    {
        const QString tail = id + QLatin1Char('|');
        return sawPrefix(QStringLiteral("incoming:") + tail) || sawPrefix(QStringLiteral("waiting:") + tail);
    }
    QString callId() const { return engine->activeCall() ? engine->activeCall()->id() : QString(); }
    // Calls `target`; the call's id once the INVITE is out.
    QString call(const QString& target, bool video = false)
    {
        if (!QCoro::waitFor(engine->makeCall(target, video)))
            return {};
        return callId();
    }

    // The scripted media's factory and the active call's media; with FakeCallMediaFactory only.
    FakeCallMediaFactory* scripted() const { return static_cast<FakeCallMediaFactory*>(media.get()); }
    FakeCallMedia* activeMedia() const
    {
        return engine->activeCall() ? static_cast<FakeCallMedia*>(engine->activeCall()->media()) : nullptr;
    }
    // With real media: the factory, the active call's session and what the sinks heard.
    WebRtcCallMediaFactory* webrtc() const { return dynamic_cast<WebRtcCallMediaFactory*>(media.get()); }
    media::MediaSession* session() const { return sessionOf(engine.get()); }
    media::AudioProbe& probe() const { return *sounds->probe(); }
    // Whether new tone buffers reach this phone (after `since` of them).
    bool hearsAgain(qint64 since) const { return probe().toneBuffers.load() > since + 5; }

private:
    SipEngineCallbacks callbacks()
    {
        SipEngineCallbacks cb;
        cb.onCallConnected = [this](const QString& id) { log << QStringLiteral("connected:") + id; };
        cb.onCallConnecting = [this](const QString& id) { log << QStringLiteral("connecting:") + id; };
        cb.onCallEnded = [this](const QString& id, const QString& cause, bool failed) {
            log << QStringLiteral("ended:%1|%2|%3").arg(id, cause).arg(failed ? 1 : 0);
        };
        cb.onCallRinging = [this](const QString& id) { log << QStringLiteral("ringing:") + id; };
        cb.onCallWaiting = [this](const QString& id, const QString& name, const QString& number) {
            log << QStringLiteral("waiting:%1|%2|%3").arg(id, name, number);
        };
        cb.onConsultStateChanged = [this](std::optional<QString> target, std::optional<QString> status, bool connected) {
            log << QStringLiteral("consult:%1|%2|%3")
                       .arg(target.value_or(QStringLiteral("-")), status.value_or(QStringLiteral("-")))
                       .arg(connected ? 1 : 0);
        };
        cb.onHeldCallResumed = [this](const QString& id) { log << QStringLiteral("resumed:") + id; };
        cb.onHoldChanged = [this](bool held) { log << QStringLiteral("hold:%1").arg(held ? 1 : 0); };
        cb.onRemoteHoldChanged = [this](bool held) { log << QStringLiteral("heldby:%1").arg(held ? 1 : 0); };
        cb.onIncomingCall = [this](const QString& id, const QString& name, const QString& number) {
            log << QStringLiteral("incoming:%1|%2|%3").arg(id, name, number);
        };
        cb.onMuteChanged = [this](bool muted) { log << QStringLiteral("mute:%1").arg(muted ? 1 : 0); };
        cb.onQualitySample = [this](const CallQualitySample& s) { samples << s; };
        cb.onRegistrationChanged = [this](SipRegStatus status, std::optional<QString> message) {
            reg << sipRegStatusName(status).section(QLatin1Char('.'), 1) + QLatin1Char('|') + message.value_or(QString());
        };
        cb.onSecondaryCallEnded = [this](const QString& id, const QString& role, const QString& cause) {
            log << QStringLiteral("secondary:%1|%2|%3").arg(id, role, cause);
        };
        cb.onVideoStateChanged = [this](bool video, bool camera) {
            log << QStringLiteral("video:%1|%2").arg(video ? 1 : 0).arg(camera ? 1 : 0);
        };
        return cb;
    }
};

} // namespace quorvex::testing
