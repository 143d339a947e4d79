#pragma once

// The voicemail page's state (UI thread): the "New" filter, the opened row, and the one
// message loaded into the page's own in-memory player, with its loading, pause, position
// and length. The messages shown are a list model that changes only in the rows that
// changed. The player and its subscriptions are made with the state and go with it, so
// playback stops when the page goes.

#include "models/comms_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

#include <memory>

namespace quorvex {

class AudioBytesPlayer;

class VoicemailTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool onlyNew READ onlyNew WRITE setOnlyNew NOTIFY changed)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY changed)
    Q_PROPERTY(QString audioId READ audioId NOTIFY changed)
    Q_PROPERTY(bool loadingAudio READ loadingAudio NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY playbackChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY playbackChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    // The voicemails came back too large to read: the list says so.
    Q_PROPERTY(bool listTooLarge READ listTooLarge NOTIFY changed)
    Q_PROPERTY(QString ownExtension READ ownExtension NOTIFY changed)
    // Grows with every change of what the rows read (the own extension, the clock's day).
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* messages READ messages CONSTANT)

public:
    explicit VoicemailTabState(QObject* parent = nullptr);
    ~VoicemailTabState() override;

    bool onlyNew() const { return m_onlyNew; }
    void setOnlyNew(bool onlyNew);
    QString expandedId() const { return m_expandedId; }
    QString audioId() const { return m_audioId; }
    bool loadingAudio() const { return m_loadingAudio; }
    bool paused() const { return m_paused; }
    qint64 position() const { return m_position; }
    qint64 total() const { return m_total; }
    bool refreshing() const { return m_pull.busy(); }
    int unreadCount() const;
    bool listTooLarge() const { return m_listTooLarge; }
    QString ownExtension() const;
    int revision() const { return m_revision; }
    RecordListModel* messages() { return &m_shown; }

    // The page is on screen: one fetch on the next turn, skipped if the page went by then.
    Q_INVOKABLE void pageShown();
    // Pull-to-refresh and the refresh button.
    Q_INVOKABLE void refresh();
    // Opens the row, or closes it when it is the open one.
    Q_INVOKABLE void toggleRow(const QString& id);
    // Play, pause or resume the message; another one is fetched and played in its place.
    Q_INVOKABLE void togglePlay(const quorvex::VoicemailItem& message);
    // The slider moved: the position at once, and the player seeks there.
    Q_INVOKABLE void seek(double positionMs);
    Q_INVOKABLE void callBack(const quorvex::VoicemailItem& message);
    // Delete, once the user confirmed it.
    Q_INVOKABLE void deleteConfirmed(const quorvex::VoicemailItem& message);
    // The subtitle of a row ("<when> · <length> · for <ext>"); `revision` makes a binding
    // read it again.
    Q_INVOKABLE QString subtitle(const quorvex::VoicemailItem& message, int revision) const;

    // Takes the controller's messages (what a billing notification does; public for the
    // benchmark).
    void applyMessages(const QList<VoicemailItem>& messages);
    // The page's player (for the tests).
    AudioBytesPlayer* player() const { return m_player.get(); }

Q_SIGNALS:
    void playbackChanged();
    void noticeRequested(const QString& text);

protected:
    void controllerReplaced() override;

private:
    void read();
    void refilter();
    void _forgetAudio();

    QList<QMetaObject::Connection> m_listeners;
    std::unique_ptr<AudioBytesPlayer> m_player;
    bool m_onlyNew = false;
    QString m_expandedId;
    QString m_audioId;
    bool m_loadingAudio = false;
    bool m_paused = false;
    qint64 m_position = 0;
    qint64 m_total = 0;
    int m_revision = 0;
    QList<VoicemailItem> m_all;
    bool m_hasMessages = false;
    bool m_listTooLarge = false;
    RecordListModelOf<VoicemailItem> m_shown{QByteArrayLiteral("id")};
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    // Starting another message drops the answer of one still loading.
    ScreenAction m_audio{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_mark{this, {.overlap = ScreenAction::Overlap::Each}};
    ScreenAction m_delete{this, {.overlap = ScreenAction::Overlap::Each, .showsError = true}};
};

} // namespace quorvex
