#include "platform/qt_multimedia_sounds.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace quorvex {

namespace {

// A desktop Linux has no key-click sound of its own (the freedesktop sound theme names
// none), so the click is a short tone from the application's sounds.
class ToneKeyClickSound final : public KeyClickSound {
public:
    ToneKeyClickSound()
    {
        m_effect.setSource(QUrl(QStringLiteral("qrc:/sounds/quorvex_key_click.wav")));
        m_effect.setVolume(0.5f);
    }

    void click() override
    {
        // One still loading plays once it is loaded.
        const QSoundEffect::Status status = m_effect.status();
        if (status == QSoundEffect::Null || status == QSoundEffect::Error || QMediaDevices::audioOutputs().isEmpty())
            return;
        m_effect.stop();
        m_effect.play();
    }

private:
    QSoundEffect m_effect;
};

} // namespace

std::unique_ptr<KeyClickSound> newToneKeyClickSound() { return std::make_unique<ToneKeyClickSound>(); }

} // namespace quorvex
