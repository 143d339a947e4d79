#pragma once

// One recording's detail sheet state (UI thread), made with the sheet and gone with it:
// its own in-memory player (speed, position, length), the transcript and QA scorecard,
// and for administrators the transcription on demand and the seven-day share link.
// Closing releases the player; answers that arrive after it are dropped.

#include "models/comms_models.h"
#include "screens/screen_state.h"

#include <QString>
#include <QVariant>
#include <QtQmlIntegration>

#include <memory>
#include <optional>

namespace quorvex {

class AudioBytesPlayer;

class RecordingTranscriptDetailSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::RecordingLibraryItem item READ item WRITE setItem NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    // The transcript and scorecard; undefined while there is none.
    Q_PROPERTY(QVariant detail READ detailValue NOTIFY changed)
    Q_PROPERTY(QString scoreTitle READ scoreTitle NOTIFY changed)
    Q_PROPERTY(QStringList coachingLines READ coachingLines NOTIFY changed)
    // The message card's text when there is no scorecard.
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(bool loadingTranscript READ loadingTranscript NOTIFY changed)
    Q_PROPERTY(bool transcribing READ transcribing NOTIFY changed)
    Q_PROPERTY(bool loadingAudio READ loadingAudio NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool audioReady READ audioReady NOTIFY changed)
    Q_PROPERTY(bool creatingLink READ creatingLink NOTIFY changed)
    Q_PROPERTY(double speed READ speed NOTIFY changed)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
    // Milliseconds.
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 total READ total NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString shareButtonText READ shareButtonText NOTIFY changed)
    Q_PROPERTY(QString shareUrl READ shareUrl NOTIFY changed)

public:
    explicit RecordingTranscriptDetailSheetState(QObject* parent = nullptr);
    ~RecordingTranscriptDetailSheetState() override;

    RecordingLibraryItem item() const { return m_item; }
    void setItem(const RecordingLibraryItem& item);
    bool isAdmin() const;
    bool hasDetail() const { return m_detail.has_value(); }
    const std::optional<RecordingTranscriptDetail>& detail() const { return m_detail; }
    QString scoreTitle() const;
    QStringList coachingLines() const;
    QString messageText() const;
    bool loadingTranscript() const { return m_loadingTranscript; }
    bool transcribing() const { return m_transcribe.busy(); }
    bool loadingAudio() const { return m_audio.busy(); }
    bool playing() const { return m_playing; }
    bool audioReady() const { return m_audioReady; }
    bool creatingLink() const { return m_share.busy(); }
    double speed() const { return m_speed; }
    QString speedLabel() const;
    qint64 position() const { return m_position; }
    qint64 total() const { return m_total; }
    QString positionText() const;
    QString totalText() const;
    QString shareButtonText() const;
    QString shareUrl() const { return m_shareUrl.value_or(QString()); }
    AudioBytesPlayer* player() const { return m_player.get(); }

    // As the sheet opens: the transcript when the item has one, else the message at once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void runTranscribe();
    Q_INVOKABLE void createShareLink();
    Q_INVOKABLE void cycleSpeed();
    Q_INVOKABLE void togglePlay();
    // To `positionMs`; nothing before the first play.
    Q_INVOKABLE void seek(double positionMs);
    // The sheet is closing: the player lets go, answers under way are dropped.
    Q_INVOKABLE void close();

Q_SIGNALS:
    // A notice for the sheet's host (4 seconds).
    void noticeRequested(const QString& text);
    // A transcription brought a scorecard: the library reloads.
    void transcribed();

protected:
    void controllerReplaced() override;

private:
    QVariant detailValue() const;

    RecordingLibraryItem m_item;
    std::unique_ptr<AudioBytesPlayer> m_player;
    std::optional<RecordingTranscriptDetail> m_detail;
    std::optional<QString> m_transcriptError;
    std::optional<QString> m_shareUrl;
    bool m_loadingTranscript = true;
    bool m_playing = false;
    bool m_audioReady = false;
    double m_speed = 1.0;
    qint64 m_position = 0;
    qint64 m_total = 0;
    ScreenAction m_transcript{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_transcribe{this};
    ScreenAction m_share{this};
    ScreenAction m_audio{this};
};

} // namespace quorvex
