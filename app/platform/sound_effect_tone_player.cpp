/*
 * Plays a looped alert tone and waits for its loading in a coroutine, without blocking the thread.
 * Each playLooped and stop raises m_generation, and a coroutine that wakes with an older number
 * ends without playing. Failures come back as text; an empty optional means that the tone was
 * started or the request was overtaken.
 */
#include "platform/qt_multimedia_sounds.h"

#include "config/once_latch.h"
#include "config/timing.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace quorvex {

using namespace std::chrono_literals;

namespace {

// The tones through Qt Multimedia's sound effect, from the application's resources.
class SoundEffectTonePlayer final : public AlertTonePlayer {
public:
    SoundEffectTonePlayer() : m_effect(std::make_unique<QSoundEffect>()) {}

    QCoro::Task<std::optional<QString>> playLooped(QString asset, double volume) override
    {
        // For example, a request takes 1 and waits for loading; stop makes the counter 2; on
        // waking 1 differs from 2, so the stopped tone does not start late.
        const quint64 generation = ++m_generation;
        m_effect->stop();
        if (QMediaDevices::audioOutputs().isEmpty())
            co_return QStringLiteral("no audio output device");

        QPointer<QSoundEffect> effect(m_effect.get());
        const QUrl source(QStringLiteral("qrc:/") + asset);
        if (m_effect->source() != source)
            m_effect->setSource(source);
        m_effect->setLoopCount(QSoundEffect::Infinite);
        m_effect->setVolume(float(volume));

        if (m_effect->status() == QSoundEffect::Loading || m_effect->status() == QSoundEffect::Null) {
            // Loaded, failed or given up: whichever comes first (status changes come several at a time).
            OnceLatchPtr loaded(new OnceLatch);
            // The latch is the context object of all three connections, so they end with it.
            OnceLatch* latch = loaded.get();
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, latch, [latch] { latch->fire(false); });
            QObject::connect(effect.data(), &QSoundEffect::statusChanged, latch, [latch, effect] {
                if (!effect || effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error)
                    latch->fire(true);
            });
            QObject::connect(effect.data(), &QObject::destroyed, latch, [latch] { latch->fire(false); });
            giveUp.start(Timing::scaled(5s));
            co_await qCoro(latch, &OnceLatch::fired);
        }
        // Must come before the generation check: the effect goes only with this player, so once it
        // is gone m_generation may not be read.
        if (!effect)
            co_return QStringLiteral("player gone");
        if (generation != m_generation)
            co_return std::nullopt; // stopped or replaced meanwhile
        // The status decides, not what the latch was fired with: a load that ran out of time is
        // still Loading and is reported like a failed one.
        if (effect->status() != QSoundEffect::Ready)
            co_return QStringLiteral("cannot load ") + asset;
        effect->play();
        co_return std::nullopt;
    }

    void stop() override
    {
        ++m_generation;
        m_effect->stop();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    quint64 m_generation = 0;
};

} // namespace

std::unique_ptr<AlertTonePlayer> newSoundEffectTonePlayer() { return std::make_unique<SoundEffectTonePlayer>(); }

} // namespace quorvex
