/*
 * Feeds the group-meeting sheet from the controller's live state. The getters read the controller
 * at the moment they are called, so a change notification only has to say that something moved.
 * Two sources drive the refresh: the followed controller areas for the invitation and extension,
 * and listeners on the call object for the call and the consult. The mute and camera actions go to
 * the call when there is one and otherwise flip flags held here.
 */
#include "screens/calling/agora_meeting_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "widgets/ui_kit.h"

#include <QDesktopServices>

namespace quorvex {

AgoraMeetingSheetState::AgoraMeetingSheetState(QObject* parent)
    : ScreenState(parent)
{
    // The invitation (realtime) and the own extension (sip); the call and the consult below.
    follow({ControllerArea::Realtime, ControllerArea::Sip});
}

void AgoraMeetingSheetState::controllerReplaced()
{
    // The listeners hang on the old controller's call object, so they go first; without this a
    // replaced controller would still refresh the sheet. With no new controller, none are made.
    QObject::disconnect(m_callListener);
    QObject::disconnect(m_consultListener);
    if (QuorvexController* c = controller()) {
        m_callListener = connect(c->call(), &CallState::activeCallChanged, this, &ScreenState::changed);
        m_consultListener = connect(c->call(), &CallState::consultTargetChanged, this, &ScreenState::changed);
    }
}

bool AgoraMeetingSheetState::hasInvitation() const
{
    return controller() && controller()->agoraSession().has_value();
}

QString AgoraMeetingSheetState::channelName() const
{
    // hasInvitation() covers both a missing controller and an empty session, so the dereference
    // after it needs no check of its own.
    return hasInvitation() ? controller()->agoraSession()->channelName : QString();
}

QString AgoraMeetingSheetState::joinUrl() const
{
    return hasInvitation() ? controller()->agoraSession()->joinUrl : QString();
}

QString AgoraMeetingSheetState::subtitle() const
{
    if (!hasInvitation())
        return QStringLiteral("Quorvex Agora Escalation Room");
    const AgoraEscalationSession& session = *controller()->agoraSession();
    // Both values go in through one arg() call, so a channel name that itself contains "%2" is not
    // taken for a placeholder.
    return QStringLiteral("Channel: %1 • %2")
        .arg(session.channelName, session.hasAppId ? QStringLiteral("App ID Ready") : QStringLiteral("Set App ID in Security"));
}

// Tiles come in a fixed order: the local user, the active call, the consult target, then the lobby
// placeholder. Without a controller the list is empty.
QList<MeetingTile> AgoraMeetingSheetState::tiles() const
{
    QList<MeetingTile> out;
    const QuorvexController* c = controller();
    if (!c)
        return out;
    out << MeetingTile{true, QStringLiteral("Ext %1 (You)").arg(c->registeredExtension()),
                       muted() ? QStringLiteral("Muted") : QStringLiteral("Speaking • Host")};
    if (const auto& call = c->call()->activeCall())
        out << MeetingTile{false, call->label, QStringLiteral("%1 • Connected").arg(call->number)};
    const std::optional<QString> consult = c->call()->consultTarget();
    if (consult)
        out << MeetingTile{false, QStringLiteral("Ext ") + *consult, QStringLiteral("Consult / Escalated")};
    // With no session the count is taken as 3, which passes the test below, so the lobby tile
    // reads "(3+)". A session with 2 participants gives no lobby tile, and a consult target hides
    // it whatever the count.
    const int count = c->agoraSession() ? c->agoraSession()->participantCount : 3;
    if (count > 2 && !consult)
        out << MeetingTile{false, QStringLiteral("Group Lobby"), QStringLiteral("Scan QR or open link to join (%1+)").arg(count)};
    return out;
}

bool AgoraMeetingSheetState::muted() const
{
    // The call's flag wins while a call is active. m_muted is left untouched meanwhile, so when
    // the call ends the label returns to what it was before.
    if (controller() && controller()->call()->activeCall())
        return controller()->call()->activeCall()->isMuted;
    return m_muted;
}

bool AgoraMeetingSheetState::cameraOn() const
{
    if (controller() && controller()->call()->activeCall())
        return controller()->call()->activeCall()->isCameraEnabled;
    return m_cameraOn;
}

bool AgoraMeetingSheetState::isOpenableLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

void AgoraMeetingSheetState::toggleMute()
{
    QuorvexController* c = controller();
    if (c && c->call()->activeCall()) {
        // The flag belongs to the call here, so neither m_muted nor changed() is touched; the
        // sheet refreshes through the call listener.
        c->toggleMute();
        return;
    }
    m_muted = !m_muted;
    Q_EMIT changed();
}

void AgoraMeetingSheetState::toggleCamera()
{
    QuorvexController* c = controller();
    if (c && c->call()->activeCall()) {
        c->toggleCallCamera();
        return;
    }
    m_cameraOn = !m_cameraOn;
    Q_EMIT changed();
}

void AgoraMeetingSheetState::openWebBridge()
{
    if (!hasInvitation())
        return;
    // Trimmed once, so the text that is checked is the same text that is opened or copied.
    const QString link = joinUrl().trimmed();
    if (!isOpenableLink(link)) {
        Q_EMIT noticeRequested(QStringLiteral("This meeting link is not a web address, so it was not opened."));
        return;
    }
    // openUrl() returns false when the desktop could not hand the address to a handler; the link
    // then goes to the clipboard instead.
    if (QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode)))
        return;
    UiKit::copyText(link);
    Q_EMIT noticeRequested(QStringLiteral("Could not open Web Video Bridge — link copied instead."));
}

void AgoraMeetingSheetState::copyJoinLink()
{
    if (!hasInvitation())
        return;
    // Nothing to copy is not a copy.
    if (!UiKit::copyText(joinUrl())) {
        Q_EMIT noticeRequested(QStringLiteral("This meeting has no join link to copy."));
        return;
    }
    Q_EMIT noticeRequested(QStringLiteral("Copied join link for ") + channelName());
}

void AgoraMeetingSheetState::leave()
{
    // Clearing the session needs the AI area, but the close request goes out with or without it,
    // so the sheet can still be left.
    if (AiArea* meetings = ai())
        meetings->clearAgoraSession();
    Q_EMIT closeRequested();
}

} // namespace quorvex
