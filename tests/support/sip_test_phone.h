#pragma once

// A test phone beside the one under test: the account it registers with on the test SIP
// server, and callbacks that write its calls' progress into a log.

#include "config/timing.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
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

// "connected:<id>", "incoming:<id>" and "ended:<id>|<cause>|<1 when failed>".
inline SipEngineCallbacks loggedCallbacks(QStringList* log)
{
    SipEngineCallbacks cb;
    cb.onCallConnected = [log](const QString& id) { *log << QStringLiteral("connected:") + id; };
    cb.onIncomingCall = [log](const QString& id, const QString&, const QString&) { *log << QStringLiteral("incoming:") + id; };
    cb.onCallEnded = [log](const QString& id, const QString& cause, bool failed) {
        *log << QStringLiteral("ended:%1|%2|%3").arg(id, cause).arg(failed ? 1 : 0);
    };
    cb.onRegistrationChanged = [](SipRegStatus, std::optional<QString>) {};
    return cb;
}

// A softphone beside the controller's: an engine of its own with a log of its callbacks.
struct TestPhone {
    QString ext;
    QStringList log;
    std::unique_ptr<SipEngine> engine;

    TestPhone(QString extension, std::shared_ptr<sip::CallMediaFactory> media)
        : ext(std::move(extension))
    {
        engine = std::make_unique<SipEngine>(loggedCallbacks(&log));
        engine->setMediaFactory(std::move(media));
    }

    bool saw(const QString& entry) const { return log.contains(entry); }
    bool sawPrefix(const QString& prefix) const
    {
        return std::any_of(log.cbegin(), log.cend(), [&](const QString& e) { return e.startsWith(prefix); });
    }
    QString callId() const { return engine->activeCall() ? engine->activeCall()->id() : QString(); }
    // Calls `target`; the call's id once the INVITE is out.
    QString call(const QString& target)
    {
        if (!QCoro::waitFor(engine->makeCall(target, false)))
            return {};
        return callId();
    }
};

} // namespace quorvex::testing
