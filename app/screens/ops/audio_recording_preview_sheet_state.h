#pragma once

// The call recording preview's state (UI thread), made with one opening of the sheet and
// gone with it: its own in-memory player, the recording's bytes once fetched (on the first
// Play, kept while the sheet is open), loading and playing, the error, the position and the
// length the player reported. Closing releases the player and drops a fetch under way.

#include "models/ops_models.h"
#include "screens/screen_state.h"

#include <QByteArray>
#include <QString>
#include <QtQmlIntegration>

#include <memory>

namespace quorvex {

class AudioBytesPlayer;

class AudioRecordingPreviewSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvex::CdrRecord record READ record WRITE setRecord NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The bytes are held: the slider seeks.
    Q_PROPERTY(bool hasBytes READ hasBytes NOTIFY changed)
    // Milliseconds; the total is the player's length once it reported one, else the
    // record's billable time.
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 total READ total NOTIFY changed)
    // The position as a share of the total, 0..1.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // The number to call back: the other party.
    Q_PROPERTY(QString callBackNumber READ callBackNumber NOTIFY changed)

public:
    explicit AudioRecordingPreviewSheetState(QObject* parent = nullptr);
    ~AudioRecordingPreviewSheetState() override;

    CdrRecord record() const { return m_record; }
    void setRecord(const CdrRecord& record);
    bool loading() const { return m_fetch.busy(); }
    bool playing() const { return m_playing; }
    QString error() const { return m_error; }
    bool hasBytes() const { return !m_bytes.isEmpty(); }
    qint64 position() const { return m_position; }
    qint64 total() const;
    double progress() const;
    QString positionText() const;
    QString totalText() const;
    QString callBackNumber() const;
    AudioBytesPlayer* player() const { return m_player.get(); }

    // Play / pause: the first Play fetches the bytes, a later one resumes.
    Q_INVOKABLE void togglePlay();
    // To `fraction` (0..1) of the total; nothing before the bytes are held.
    Q_INVOKABLE void seek(double fraction);
    // The sheet is closing: playback stops, the player lets go, a late answer is dropped.
    Q_INVOKABLE void close();

protected:
    void controllerReplaced() override;

private:
    void startPlayback();

    CdrRecord m_record;
    std::unique_ptr<AudioBytesPlayer> m_player;
    QByteArray m_bytes;
    bool m_playing = false;
    QString m_error;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    ScreenAction m_fetch{this};
};

} // namespace quorvex
