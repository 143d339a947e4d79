/*
 * Runs the detail sheet of one recording: its transcript and scorecard, its share link and its
 * audio. `setItem` has to come before `start` and the other requests, since they take the
 * recording's id from `m_item`. Transcript answers end in `m_detail` and `m_transcriptError`, from
 * which the texts are built. The player is made when a controller arrives, and its signals, not
 * the buttons, set `m_playing`. `close` drops the requests and releases the player.
 */
#include "screens/ops/recording_transcript_detail_sheet_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "platform/audio_bytes_player.h"
#include "screens/ops/reports_rules.h"
#include "screens/ops/sheet_player.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace quorvex {

RecordingTranscriptDetailSheetState::RecordingTranscriptDetailSheetState(QObject* parent)
    : ScreenState(parent)
{
}

RecordingTranscriptDetailSheetState::~RecordingTranscriptDetailSheetState()
{
    // A sheet destroyed without `close` releases its player here.
    if (m_player)
        m_player->release();
}

void RecordingTranscriptDetailSheetState::controllerReplaced()
{
    // One player serves the state's whole life, so a later controller does not make or connect a
    // second one. If none could be made, the next replacement tries again.
    if (m_player || !controller())
        return;
    m_player = makeAudioPlayer();
    if (!m_player)
        return;
    followPlayerTimes(*m_player, this, &m_position, &m_total);
    connect(m_player.get(), &AudioBytesPlayer::stateChanged, this, [this](AudioBytesPlayer::State state) {
        m_playing = state == AudioBytesPlayer::State::Playing;
        Q_EMIT changed();
    });
    connect(m_player.get(), &AudioBytesPlayer::failed, this,
            [this] { Q_EMIT noticeRequested(QStringLiteral("Could not play recording audio.")); });
}

void RecordingTranscriptDetailSheetState::setItem(const RecordingLibraryItem& item)
{
    if (item == m_item)
        return;
    m_item = item;
    // Seconds to milliseconds, so a recording of 95 seconds has a total of 95000 before its audio
    // is loaded.
    m_total = item.durationSec * 1000;
    Q_EMIT changed();
}

bool RecordingTranscriptDetailSheetState::isAdmin() const
{
    return controller() && controller()->isAdminUser();
}

QVariant RecordingTranscriptDetailSheetState::detailValue() const
{
    return m_detail ? QVariant::fromValue(*m_detail) : QVariant();
}

QString RecordingTranscriptDetailSheetState::scoreTitle() const
{
    return m_detail ? QStringLiteral("AI Quality Scorecard (%1/100)").arg(m_detail->qaScore) : QString();
}

QStringList RecordingTranscriptDetailSheetState::coachingLines() const
{
    QStringList lines;
    if (m_detail)
        for (const QString& note : m_detail->coachingNotes)
            lines.append(QStringLiteral("• ") + note);
    return lines;
}

QString RecordingTranscriptDetailSheetState::messageText() const
{
    // The default text stands for "no error", so it also serves a recording that was never
    // transcribed.
    return m_transcriptError.value_or(
        QStringLiteral("No AI transcript or QA scorecard has been generated for this recording yet."));
}

QString RecordingTranscriptDetailSheetState::speedLabel() const
{
    return ReportsRules::speedLabel(m_speed);
}

QString RecordingTranscriptDetailSheetState::positionText() const
{
    return ReportsRules::fmtDurationMs(m_position);
}

QString RecordingTranscriptDetailSheetState::totalText() const
{
    return ReportsRules::fmtDurationMs(m_total);
}

QString RecordingTranscriptDetailSheetState::shareButtonText() const
{
    if (creatingLink())
        return QStringLiteral("Creating link...");
    return m_shareUrl ? QStringLiteral("Copy 7-Day Share Link Again") : QStringLiteral("Create 7-Day Share Link");
}

void RecordingTranscriptDetailSheetState::start()
{
    if (m_item.hasTranscript) {
        fetch();
        return;
    }
    // Nothing is requested for a recording without a transcript, so the loading state has to be
    // ended here.
    m_loadingTranscript = false;
    Q_EMIT changed();
}

void RecordingTranscriptDetailSheetState::fetch()
{
    m_loadingTranscript = true;
    m_transcriptError.reset();
    m_transcript.run([area = billing(), id = m_item.callUuid] { return area->fetchRecordingTranscript(id); },
                     [this](const RecordingTranscriptResult& result) {
                         // The answer is taken as it is: one without a detail clears the
                         // scorecard, unlike in `runTranscribe`.
                         m_detail = result.detail;
                         m_transcriptError = result.error;
                         m_loadingTranscript = false;
                     });
}

void RecordingTranscriptDetailSheetState::runTranscribe()
{
    // One transcription at a time, and for administrators only; a press that fails either test
    // does nothing.
    if (transcribing() || !isAdmin())
        return;
    m_transcriptError.reset();
    m_transcribe.run([area = billing(), id = m_item.callUuid] { return area->transcribeRecording(id); },
                     [this](const RecordingTranscriptResult& result) {
                         // A failure keeps the scorecard shown before it.
                         if (result.detail)
                             m_detail = result.detail;
                         // Assigned on success too, so the message always belongs to the latest
                         // answer. `transcribed` is sent only when a detail came back.
                         m_transcriptError = result.error;
                         if (result.detail)
                             Q_EMIT transcribed();
                     });
}

void RecordingTranscriptDetailSheetState::createShareLink()
{
    if (creatingLink() || !isAdmin())
        return;
    m_share.run([area = billing(), id = m_item.callUuid] { return area->createRecordingShareLink(id); },
                [this](const RecordingShareLinkResult& result) {
                    // An answer with neither a link nor an error passes without a notice.
                    if (result.url) {
                        m_shareUrl = result.url;
                        if (QClipboard* clipboard = QGuiApplication::clipboard())
                            clipboard->setText(*result.url);
                        Q_EMIT noticeRequested(QStringLiteral("7-day secure share link copied!"));
                    } else if (result.error) {
                        Q_EMIT noticeRequested(*result.error);
                    }
                });
}

void RecordingTranscriptDetailSheetState::cycleSpeed()
{
    // The speed is kept here as well as in the player, so one chosen before the first play is
    // applied when the bytes arrive.
    m_speed = ReportsRules::nextSpeed(m_speed);
    if (m_player)
        m_player->setRate(m_speed);
    Q_EMIT changed();
}

// One button, three outcomes: pause while playing, resume from the middle, or fetch and play from
// the start. Presses are ignored while the audio is still being fetched.
void RecordingTranscriptDetailSheetState::togglePlay()
{
    if (!m_player || loadingAudio())
        return;
    if (m_playing) {
        m_player->pause();
        return;
    }
    // With a total of 95000, a position of 40000 resumes, while 0 or 95000 falls through to a new
    // fetch.
    if (m_audioReady && m_position > 0 && m_position < m_total) {
        m_player->resume();
        return;
    }
    // First play, or from the start again: the bytes are fetched afresh.
    m_audio.run([area = billing(), id = m_item.callUuid] { return area->fetchRecordingBytes(id); },
                [this](const std::optional<QByteArray>& bytes) {
                    if (!bytes || bytes->isEmpty()) {
                        Q_EMIT noticeRequested(QStringLiteral("Recording audio file is not available on server."));
                        return;
                    }
                    m_player->setRate(m_speed);
                    m_player->playBytes(*bytes);
                    // Set only after bytes were handed to the player; until then `seek` does
                    // nothing and `togglePlay` cannot resume.
                    m_audioReady = true;
                });
}

void RecordingTranscriptDetailSheetState::seek(double positionMs)
{
    // The position arrives as a double, and rounding a NaN or an infinity to an integer has no
    // defined result. A finite 1500.6 becomes 1501.
    if (!m_player || !m_audioReady || !std::isfinite(positionMs))
        return;
    m_player->seek(std::llround(positionMs));
}

void RecordingTranscriptDetailSheetState::close()
{
    m_transcript.drop();
    m_transcribe.drop();
    m_share.drop();
    // An audio answer that came after closing would otherwise start playback with the sheet gone.
    m_audio.drop();
    if (m_player)
        m_player->release();
}

} // namespace quorvex
