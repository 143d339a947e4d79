#include "services/media_module.h"

#include "platform/alert_tone_player.h"
#include "platform/audio_bytes_player.h"
#include "platform/key_click_sound.h"
#include "platform/loadable_module.h"
#include "sip/sip_call_media.h"

#include <QThreadPool>

#include <mutex>

namespace quorvex {

namespace {

// A function-local static is built at the first call, and C++ makes that safe when two threads
// arrive together. The first string must stay equal to the name of the extern "C" function the
// module exports.
LoadableModule<MediaModuleApi>& mediaModule()
{
    static LoadableModule<MediaModuleApi> module("quorvexMediaModule", "QuorvexMedia", "the call media module");
    return module;
}

// Loads the module at its first use; until then nothing of the media exists.
class LazyCallMediaFactory : public sip::CallMediaFactory {
public:
    // Gives nullptr when the module cannot be loaded, so a caller has to check the result before
    // using it.
    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override
    {
        sip::CallMediaFactory* factory = real();
        return factory ? factory->create(config) : nullptr;
    }
    QList<sip::CallAudioDevice> audioOutputs() override
    {
        sip::CallMediaFactory* factory = real();
        return factory ? factory->audioOutputs() : QList<sip::CallAudioDevice>{};
    }
    std::optional<QString> offerRefusal(const QString& offer) override
    {
        sip::CallMediaFactory* factory = real();
        // Without the module create() could only give nullptr, so the offer is turned down here
        // with a text that says why.
        if (!factory)
            return QStringLiteral("Media engine unavailable: the call media could not be loaded.");
        return factory->offerRefusal(offer);
    }
    void keepSpare(const sip::CallMediaConfig& config) override
    {
        if (sip::CallMediaFactory* factory = real())
            factory->keepSpare(config);
    }
    void releaseSpare() override
    {
        // Nothing is kept before the module is there.
        if (m_real)
            m_real->releaseSpare();
    }

private:
    // Keeps the factory after the first success, so a spare kept through it and the later create()
    // meet in the same object. After a failed load m_real stays null and the next call asks api()
    // again.
    sip::CallMediaFactory* real()
    {
        if (!m_real) {
            if (const MediaModuleApi* module = MediaModule::api())
                m_real = module->callMediaFactory();
        }
        return m_real.get();
    }

    std::shared_ptr<sip::CallMediaFactory> m_real;
};

const QString kModuleMissing = QStringLiteral("the call media module cannot be loaded");

// The alerts make their player at start: the module is loaded at the first tone.
class LazyAlertTonePlayer final : public AlertTonePlayer {
public:
    // A QCoro task runs at once up to its first suspension, so the first tone loads the module
    // inside the caller's own call. The asset is taken by value because the coroutine may outlive
    // the caller's string. A missing module comes back as the error text, not as an exception.
    QCoro::Task<std::optional<QString>> playLooped(QString asset, double volume) override
    {
        if (!m_real) {
            if (const MediaModuleApi* module = MediaModule::api())
                m_real = module->alertTonePlayer();
        }
        if (!m_real)
            co_return kModuleMissing;
        std::optional<QString> error = co_await m_real->playLooped(std::move(asset), volume);
        co_return error;
    }

    void stop() override
    {
        // Nothing plays before the module is there.
        if (m_real)
            m_real->stop();
    }

private:
    std::unique_ptr<AlertTonePlayer> m_real;
};

// The screens that play make their player when they open: the module is loaded at the
// first play. The module's player does the work; this one passes on what it reports.
class LazyAudioBytesPlayer final : public AudioBytesPlayer {
public:
    ~LazyAudioBytesPlayer() override
    {
        // Nothing it says on its way out reaches a half-destroyed player.
        if (m_real)
            m_real->disconnect(this);
    }

    void playBytes(QByteArray bytes) override
    {
        if (AudioBytesPlayer* player = real())
            player->playBytes(std::move(bytes));
        else
            reportFailure(kModuleMissing);
    }
    // Like pause, resume, seek and release, this does nothing before the first playBytes: there is
    // no player yet, and loading the module just to stop it would be wasted.
    void stop() override
    {
        if (m_real)
            m_real->stop();
    }
    void pause() override
    {
        if (m_real)
            m_real->pause();
    }
    void resume() override
    {
        if (m_real)
            m_real->resume();
    }
    void seek(qint64 positionMs) override
    {
        if (m_real)
            m_real->seek(positionMs);
    }
    void release() override
    {
        if (m_real)
            m_real->release();
    }

protected:
    // Before the first play there is nobody to tell; real() reads rate() when it makes the player
    // and passes it on then.
    void applyRate(double rate) override
    {
        if (m_real)
            m_real->setRate(rate);
    }

private:
    // Makes and wires the module's player once; a second run would connect the signals twice and
    // report each event double. The connections have this object as their context and turn the
    // inner player's signals into this one's own reports, so listeners never see the inner player.
    AudioBytesPlayer* real()
    {
        if (m_real)
            return m_real.get();
        const MediaModuleApi* module = MediaModule::api();
        if (!module)
            return nullptr;
        m_real = module->audioBytesPlayer();
        AudioBytesPlayer* player = m_real.get();
        player->setRate(rate());
        connect(player, &AudioBytesPlayer::positionChanged, this, [this](qint64 ms) { reportPosition(ms); });
        connect(player, &AudioBytesPlayer::durationChanged, this, [this](qint64 ms) { reportDuration(ms); });
        connect(player, &AudioBytesPlayer::stateChanged, this, [this](State state) { reportState(state); });
        connect(player, &AudioBytesPlayer::completed, this, [this] { reportCompleted(); });
        connect(player, &AudioBytesPlayer::failed, this, [this](const QString& reason) { reportFailure(reason); });
        return player;
    }

    std::unique_ptr<AudioBytesPlayer> m_real;
};

} // namespace

namespace MediaModule {

const MediaModuleApi* api() { return mediaModule().api(); }

const MediaModuleApi* loaded() { return mediaModule().loaded(); }

std::shared_ptr<sip::CallMediaFactory> callMediaFactory() { return std::make_shared<LazyCallMediaFactory>(); }

// Returns before the module is loaded, since the work is only queued on the pool. The flag is used
// up by the first call even if that load fails; later calls do nothing.
void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading maps a dozen libraries: off the UI thread too.
        QThreadPool::globalInstance()->start([] {
            if (const MediaModuleApi* module = api())
                module->prepare();
        });
    });
}

std::unique_ptr<AlertTonePlayer> alertTonePlayer() { return std::make_unique<LazyAlertTonePlayer>(); }

std::unique_ptr<KeyClickSound> keyClickSound()
{
    const MediaModuleApi* module = api();
    return module ? module->keyClickSound() : nullptr;
}

std::unique_ptr<AudioBytesPlayer> audioBytesPlayer() { return std::make_unique<LazyAudioBytesPlayer>(); }

} // namespace MediaModule

} // namespace quorvex
