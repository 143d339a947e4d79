#include "platform/qt_multimedia_sounds.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>

namespace quorvex {

namespace {

// Qt Multimedia reads the audio from the data, but some of its backends choose a reader by
// the source name's extension: name the bytes after what they start with.
QUrl sourceNameFor(const QByteArray& bytes)
{
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE")
        return QUrl(QStringLiteral("audio.wav"));
    if (bytes.startsWith("OggS"))
        return QUrl(QStringLiteral("audio.ogg"));
    if (bytes.startsWith("fLaC"))
        return QUrl(QStringLiteral("audio.flac"));
    if (bytes.mid(4, 4) == "ftyp")
        return QUrl(QStringLiteral("audio.m4a"));
    if (bytes.startsWith("ID3") || (bytes.size() > 1 && uchar(bytes[0]) == 0xFF && (uchar(bytes[1]) & 0xE0) == 0xE0))
        return QUrl(QStringLiteral("audio.mp3"));
    return QUrl(QStringLiteral("audio"));
}

// Qt Multimedia's player fed from a QBuffer (its GStreamer backend reads a device through
// appsrc). The bytes live as long as the player holds them.
class MediaAudioBytesPlayer final : public AudioBytesPlayer {
public:
    explicit MediaAudioBytesPlayer(QObject* parent)
        : AudioBytesPlayer(parent)
    {
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            if (!m_buffer)
                return;
            takeDuration();
            reportPosition(position);
        });
        connect(&m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
            if (m_buffer)
                reportDuration(duration);
        });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) { onMediaStatus(status); });
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) { onPlaybackState(state); });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
            if (error == QMediaPlayer::NoError || !m_buffer)
                return;
            unload();
            reportFailure(text.isEmpty() ? QStringLiteral("the audio cannot be played") : text);
        });
    }

    ~MediaAudioBytesPlayer() override
    {
        // Nothing the player says on its way out reaches a half-destroyed player.
        m_player.disconnect(this);
        unload();
    }

    void playBytes(QByteArray bytes) override
    {
        unload();
        reportPosition(0);
        reportDuration(0);
        if (bytes.isEmpty()) {
            reportFailure(QStringLiteral("no audio"));
            return;
        }
        const QUrl name = sourceNameFor(bytes);
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(std::move(bytes));
        m_buffer->open(QIODevice::ReadOnly);
        // A rate set before the media has loaded is kept but not applied: the rate goes in
        // once it has loaded (onMediaStatus), and must differ from what the player holds.
        m_player.setPlaybackRate(1.0);
        m_player.setSourceDevice(m_buffer.get(), name);
        m_player.play();
    }

    void stop() override
    {
        if (m_buffer)
            m_player.stop();
    }

    void pause() override
    {
        if (m_buffer && m_player.playbackState() == QMediaPlayer::PlayingState)
            m_player.pause();
    }

    void resume() override
    {
        // From a stop or the end, the player starts again at the beginning.
        if (m_buffer)
            m_player.play();
    }

    void seek(qint64 positionMs) override
    {
        if (m_buffer)
            m_player.setPosition(std::max<qint64>(0, positionMs));
    }

    void release() override
    {
        unload();
        reportPosition(0);
        reportDuration(0);
        reportState(State::Stopped);
    }

protected:
    void applyRate(double rate) override
    {
        if (m_loaded)
            m_player.setPlaybackRate(rate);
    }

private:
    void unload()
    {
        m_loaded = false;
        if (!m_buffer)
            return;
        m_player.stop();
        m_player.setSource(QUrl());
        m_buffer.reset();
    }

    // The length as the player holds it. A second play of media as long as the first may
    // bring no durationChanged (the player kept the length across the unload), while we
    // reported 0 as it began.
    void takeDuration()
    {
        if (duration() == 0 && m_player.duration() > 0)
            reportDuration(m_player.duration());
    }

    void onMediaStatus(QMediaPlayer::MediaStatus status)
    {
        if (!m_buffer)
            return;
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            m_loaded = true;
            takeDuration();
            if (rate() != 1.0)
                m_player.setPlaybackRate(rate());
            break;
        case QMediaPlayer::EndOfMedia:
            reportCompleted();
            break;
        default:
            break;
        }
    }

    void onPlaybackState(QMediaPlayer::PlaybackState state)
    {
        if (!m_buffer)
            return;
        switch (state) {
        case QMediaPlayer::PlayingState:
            reportState(State::Playing);
            break;
        case QMediaPlayer::PausedState:
            reportState(State::Paused);
            break;
        case QMediaPlayer::StoppedState:
            // The end of the media is reported as completion.
            if (m_player.mediaStatus() != QMediaPlayer::EndOfMedia)
                reportState(State::Stopped);
            break;
        }
    }

    // Declared first, so it goes last: the player lets go of the device before it goes.
    std::unique_ptr<QBuffer> m_buffer;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_loaded = false;
};

} // namespace

std::unique_ptr<AudioBytesPlayer> newMediaAudioBytesPlayer()
{
    return std::make_unique<MediaAudioBytesPlayer>(nullptr);
}

} // namespace quorvex
