/*
 * Plays one call's recording from memory. The first Play fetches the bytes and hands them to the
 * player; after that, Play and pause only steer the player, whose events bring back the times, the
 * end and failures. The player is made when a controller first arrives, and the other methods do
 * without it when there is none.
 */
#include "screens/ops/audio_recording_preview_sheet_state.h"

#include "controller/billing_area.h"
#include "platform/audio_bytes_player.h"
#include "screens/ops/reports_rules.h"
#include "screens/ops/sheet_player.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

AudioRecordingPreviewSheetState::AudioRecordingPreviewSheetState(QObject* parent)
    : ScreenState(parent)
{
}

AudioRecordingPreviewSheetState::~AudioRecordingPreviewSheetState()
{
    if (m_player)
        m_player->release();
}

void AudioRecordingPreviewSheetState::controllerReplaced()
{
    // One player serves the whole life of the sheet: a later controller change keeps it, with its
    // connections and position.
    if (m_player || !controller())
        return;
    // A fresh player with the sheet; its events land only while the sheet is there, which
    // the player's lifetime (this object's) guarantees.
    m_player = makeAudioPlayer();
    if (!m_player)
        return;
    followPlayerTimes(*m_player, this, &m_position, &m_duration);
    connect(m_player.get(), &AudioBytesPlayer::completed, this, [this] {
        m_playing = false;
        m_position = 0;
        Q_EMIT changed();
    });
    connect(m_player.get(), &AudioBytesPlayer::failed, this, [this] {
        m_playing = false;
        m_error = QStringLiteral("Could not play recording audio.");
        Q_EMIT changed();
    });
}

void AudioRecordingPreviewSheetState::setRecord(const CdrRecord& record)
{
    if (record == m_record)
        return;
    m_record = record;
    Q_EMIT changed();
}

qint64 AudioRecordingPreviewSheetState::total() const
{
    // Until the player reports a length, the billed seconds stand in: 95 seconds give 95000 ms.
    return m_duration > 0 ? m_duration : m_record.billableSec * 1000;
}

double AudioRecordingPreviewSheetState::progress() const
{
    // The floor of 1 avoids dividing by zero for a call with no length. The clamp covers a
    // position beyond an estimated total: 96000 of 95000 ms reads as 1.0.
    return std::clamp(double(m_position) / double(std::max<qint64>(1, total())), 0.0, 1.0);
}

QString AudioRecordingPreviewSheetState::positionText() const
{
    return ReportsRules::fmtDurationMs(m_position);
}

QString AudioRecordingPreviewSheetState::totalText() const
{
    return ReportsRules::fmtDurationMs(total());
}

QString AudioRecordingPreviewSheetState::callBackNumber() const
{
    return ReportsRules::otherParty(m_record);
}

void AudioRecordingPreviewSheetState::togglePlay()
{
    // Ignoring presses during a fetch keeps a second one from starting.
    if (!m_player || loading())
        return;
    if (m_playing) {
        m_player->pause();
        m_playing = false;
        Q_EMIT changed();
        return;
    }
    if (!m_bytes.isEmpty()) {
        m_player->resume();
        m_playing = true;
        Q_EMIT changed();
        return;
    }
    m_error.clear();
    m_fetch.run([area = billing(), id = m_record.id] { return area->fetchRecordingBytes(id); },
                [this](const std::optional<QByteArray>& bytes) {
                    if (!bytes || bytes->isEmpty()) {
                        m_error = QStringLiteral("No recording is available for this call.");
                        return;
                    }
                    // Shared, not copied: the player reads the one buffer the answer filled.
                    m_bytes = *bytes;
                    startPlayback();
                });
}

// Needs a player and filled bytes; togglePlay() has checked both before this runs.
void AudioRecordingPreviewSheetState::startPlayback()
{
    m_player->playBytes(m_bytes);
    m_playing = true;
}

void AudioRecordingPreviewSheetState::seek(double fraction)
{
    // The finite check must come first, since a clamp lets NaN through and rounding it to an
    // integer has no defined result. A fraction of 0.25 over 95000 ms seeks to 23750.
    if (!m_player || m_bytes.isEmpty() || !std::isfinite(fraction))
        return;
    m_player->seek(std::llround(std::clamp(fraction, 0.0, 1.0) * double(total())));
}

void AudioRecordingPreviewSheetState::close()
{
    // The fetch is dropped before the player is released, so that a late answer cannot start
    // playback on a released player.
    m_fetch.drop();
    if (m_player)
        m_player->release();
    m_playing = false;
    Q_EMIT changed();
}

} // namespace quorvex
