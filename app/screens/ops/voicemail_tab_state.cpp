/*
 * Keeps the voicemail page's list and playback in step with the controller. Messages come through
 * read() and applyMessages() into m_all, and refilter() derives the shown rows from m_all, the
 * filter and the opened row, so it has to run after one of them changes. Playback is keyed by
 * m_audioId: togglePlay() sets it, the fetched audio and the position events are checked against
 * it, and _forgetAudio() empties it to return to idle. Position and length are announced by
 * playbackChanged(), the rest by changed().
 */
#include "screens/ops/voicemail_tab_state.h"

#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "platform/audio_bytes_player.h"
#include "screens/ops/voicemail_rules.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>

namespace quorvex {

VoicemailTabState::VoicemailTabState(QObject* parent)
    : ScreenState(parent)
{
}

// The player goes with the state: what plays stops with the page.
VoicemailTabState::~VoicemailTabState()
{
    // Disconnecting first keeps a signal raised by release() from running the lambdas on a state
    // being destroyed. The arrow calls the player's own release(), so the unique_ptr still owns
    // the object and deletes it afterwards.
    if (m_player) {
        m_player->disconnect(this);
        m_player->release();
    }
}

void VoicemailTabState::controllerReplaced()
{
    // Otherwise the previous controller could still feed this state. The player's connections are
    // not in m_listeners, since the player is kept when the controller changes.
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    QuorvexController* c = controller();
    if (c) {
        m_listeners << connect(c->billing(), &BillingArea::voicemailChanged, this, &VoicemailTabState::read);
        m_listeners << connect(c, &QuorvexController::sipChanged, this, [this] {
            ++m_revision; // "for <extension>" reads the own extension
            Q_EMIT changed();
        });
    }
    if (c && !m_player) {
        m_player = makeAudioPlayer();
        if (m_player) {
            // Events change the state only while a message is loaded.
            connect(m_player.get(), &AudioBytesPlayer::completed, this, [this] {
                _forgetAudio();
                Q_EMIT changed();
            });
            connect(m_player.get(), &AudioBytesPlayer::failed, this, [this] {
                _forgetAudio(); // a message that cannot start goes back to idle, silently
                Q_EMIT changed();
            });
            connect(m_player.get(), &AudioBytesPlayer::positionChanged, this, [this](qint64 ms) {
                // An event that arrives after _forgetAudio() finds m_audioId empty and is dropped,
                // so the position stays at zero while idle.
                if (m_audioId.isEmpty() || ms == m_position)
                    return;
                m_position = ms;
                Q_EMIT playbackChanged();
            });
            connect(m_player.get(), &AudioBytesPlayer::durationChanged, this, [this](qint64 ms) {
                if (m_audioId.isEmpty() || ms == m_total)
                    return;
                m_total = ms;
                Q_EMIT playbackChanged();
            });
        }
    }
    read();
}

void VoicemailTabState::read()
{
    BillingArea* area = billing();
    if (!area)
        return;
    // Compared apart from the list, because applyMessages() returns early on equal messages and
    // would leave a change of this flag unannounced.
    if (const bool tooLarge = area->tooLarge(BillingList::Voicemails); tooLarge != m_listTooLarge) {
        m_listTooLarge = tooLarge;
        Q_EMIT changed();
    }
    applyMessages(area->voicemails());
}

void VoicemailTabState::applyMessages(const QList<VoicemailItem>& messages)
{
    // m_hasMessages lets the first list through even when it is empty and so equal to the initial
    // m_all.
    if (m_hasMessages && messages == m_all)
        return;
    m_all = messages;
    m_hasMessages = true;
    refilter();
    Q_EMIT changed();
}

void VoicemailTabState::refilter() { m_shown.setRecords(VoicemailRules::shownMessages(m_all, m_onlyNew, m_expandedId)); }


int VoicemailTabState::unreadCount() const
{
    return int(std::count_if(m_all.cbegin(), m_all.cend(), [](const VoicemailItem& v) { return !v.isRead; }));
}

QString VoicemailTabState::ownExtension() const { return controller() ? controller()->registeredExtension() : QString(); }

void VoicemailTabState::setOnlyNew(bool onlyNew)
{
    if (onlyNew == m_onlyNew)
        return;
    m_onlyNew = onlyNew;
    refilter();
    Q_EMIT changed();
}

void VoicemailTabState::pageShown()
{
    QTimer::singleShot(0, this, [this] { m_load.run([area = billing()] { return area->fetchVoicemails(); }, [] {}); });
}

void VoicemailTabState::refresh() { m_pull.run([area = billing()] { return area->fetchVoicemails(); }, [] {}); }

void VoicemailTabState::toggleRow(const QString& id)
{
    // With "a" open, toggling "a" empties the id and closes the row, while toggling "b" opens "b"
    // and closes "a", as one id is held.
    m_expandedId = m_expandedId == id ? QString() : id;
    refilter(); // a heard message leaves the "New" list once it closes
    Q_EMIT changed();
}

void VoicemailTabState::_forgetAudio()
{
    m_audioId.clear();
    m_loadingAudio = false;
    m_paused = false;
    m_position = 0;
    m_total = 0;
    Q_EMIT playbackChanged();
}

void VoicemailTabState::togglePlay(const VoicemailItem& message)
{
    if (!m_player || message.id.isEmpty())
        return;
    // A press on the loaded message switches between pause and resume. While its audio is still
    // being fetched the press is ignored, since the player has nothing of it to pause.
    if (m_audioId == message.id) {
        if (m_loadingAudio)
            return;
        m_paused = !m_paused;
        if (m_paused)
            m_player->pause();
        else
            m_player->resume();
        Q_EMIT changed();
        return;
    }
    // Clears the position, length and pause of the previous message. It has to come before the new
    // id is set, or it would clear that too.
    _forgetAudio();
    m_audioId = message.id;
    m_expandedId = message.id; // playing a message opens its row
    m_loadingAudio = true;
    refilter();
    Q_EMIT changed();
    m_player->stop();
    // Taken by value because the answer comes after this call, when the referenced message may be
    // gone.
    const QString id = message.id;
    const bool wasHeard = message.isRead;
    m_audio.run([area = billing(), id] { return area->fetchVoicemailAudioBytes(id); },
                [this, id, wasHeard](std::optional<QByteArray> bytes) {
                    if (m_audioId != id) // another message was started meanwhile
                        return;
                    m_loadingAudio = false;
                    if (!bytes || bytes->isEmpty()) {
                        _forgetAudio();
                        Q_EMIT noticeRequested(QStringLiteral("Could not load this voicemail. Try again."));
                        return;
                    }
                    m_player->playBytes(std::move(*bytes));
                    // When the player reports failure inside playBytes(), _forgetAudio() has
                    // already emptied m_audioId, so the message is not marked as heard.
                    if (!wasHeard && m_audioId == id) // the controller marks it at once, then tells the service
                        m_mark.run([area = billing(), id] { return area->markVoicemailRead(id); }, [] {});
                });
}

void VoicemailTabState::seek(double positionMs)
{
    if (!m_player || m_audioId.isEmpty() || !std::isfinite(positionMs))
        return;
    // Rounding has no defined result for NaN or infinity, hence the check above. With a length of
    // 75000, 80000.4 becomes 75000 and -20 becomes 0; while the length is still 0, the result is
    // 0.
    const qint64 at = std::clamp<qint64>(std::llround(positionMs), 0, std::max<qint64>(0, m_total));
    m_position = at;
    m_player->seek(at);
    Q_EMIT playbackChanged();
}

void VoicemailTabState::callBack(const VoicemailItem& message)
{
    if (QuorvexController* c = controller()) {
        std::optional<QString> label;
        if (VoicemailRules::hasOwnName(message))
            label = message.callerName;
        c->startOutboundCall(message.callerId, label);
    }
}

void VoicemailTabState::deleteConfirmed(const VoicemailItem& message)
{
    // Emptying m_audioId also makes togglePlay() discard the audio if the fetch for this message
    // is still running.
    if (m_audioId == message.id) {
        if (m_player)
            m_player->stop();
        _forgetAudio();
    }
    // The row goes at once; a refused delete brings it back where it was, and the
    // service's text shows on the page.
    m_delete.run([area = billing(), id = message.id] { return area->deleteVoicemail(id); }, [this] {
        if (!m_delete.error().isEmpty())
            Q_EMIT noticeRequested(m_delete.error());
    });
    Q_EMIT changed();
}

QString VoicemailTabState::subtitle(const VoicemailItem& message, int revision) const
{
    Q_UNUSED(revision);
    return VoicemailRules::subtitle(message, ownExtension(), QDateTime::currentDateTime());
}

} // namespace quorvex
