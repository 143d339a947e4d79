/*
 * Turns the controller's live call into the texts, tones and flags the call overlay binds to, and
 * passes its taps back to the controller. The call getters read the controller afresh and fall
 * back to a default while there is none. controllerReplaced() wires controller signals to the
 * group signals, then runs bindVideo() and followCall(), which run again on activeCallChanged. The
 * pad, the panel and the typed target live here, and followCall() resets them when the call id
 * changes. Sinks and renderers may turn up in either order; bindVideo() joins them.
 */
#include "screens/calling/active_call_overlay_state.h"

#include "controller/api_service.h"
#include "controller/network_state.h"
#include "controller/realtime_state.h"
#include "services/video_sink_binding.h"
#include "theme/pbx_palette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// Both members point at string literals, which live as long as the program, so the table can be
// constexpr; quickConsults() turns them into QStrings.
struct QuickConsult {
    const char* number;
    const char* text;
};

// A fixed list: not taken from the tenant's data.
constexpr QuickConsult kQuickConsults[] = {
    {"1002", "1002 Sales"},
    {"1003", "1003 AE"},
    {"600", "600 Support RG"},
    {"3000", "3000 Conf"},
};

} // namespace

// The two links below join the object to itself, so they stay out of m_listeners and outlast a
// change of controller.
ActiveCallOverlayState::ActiveCallOverlayState(QObject* parent)
    : ScreenState(parent)
{
    // The Transfer tile reads the panel (own state) and the consult target.
    connect(this, &ScreenState::changed, this, &ActiveCallOverlayState::transferActiveChanged);
    connect(this, &ActiveCallOverlayState::consultChanged, this, &ActiveCallOverlayState::transferActiveChanged);
}

ActiveCallOverlayState::~ActiveCallOverlayState()
{
    // The sinks belong to the views, which go with the overlay; the renderers stay.
    if (QuorvexController* c = controller()) {
        // m_boundLocal is a QPointer: it reads null once the renderer object is destroyed, and
        // then no detach is tried.
        if (m_boundLocal)
            setVideoRendererSink(c->localVideoRenderer(), nullptr);
        if (m_boundRemote)
            setVideoRendererSink(c->remoteVideoRenderer(), nullptr);
    }
}

void ActiveCallOverlayState::controllerReplaced()
{
    // The old links go first: a former controller that is still alive would otherwise keep driving
    // the groups, and a second run for the same one would double each relay.
    for (const auto& l : std::as_const(m_listeners))
        disconnect(l);
    m_listeners.clear();
    // Bindings made before the controller came read empty texts: every group is new now.
    const auto everything = qScopeGuard([this] {
        // The list needs one common type, so it takes signals of this class without arguments.
        // transferActiveChanged is left out because consultChanged already raises it through the
        // constructor's link.
        for (auto group : {&ActiveCallOverlayState::shownChanged, &ActiveCallOverlayState::callChanged,
                           &ActiveCallOverlayState::statusChanged, &ActiveCallOverlayState::qualityChanged,
                           &ActiveCallOverlayState::lineChanged, &ActiveCallOverlayState::networkChanged,
                           &ActiveCallOverlayState::crmChanged, &ActiveCallOverlayState::callOpsChanged,
                           &ActiveCallOverlayState::consultChanged, &ActiveCallOverlayState::meetingChanged,
                           &ActiveCallOverlayState::videoChanged})
            Q_EMIT(this->*group)();
    });
    // The guard stands before the null check, so it fires on both ways out. Without a controller
    // the bindings must learn that the getters now give defaults; with one, the signals go out
    // after bindVideo() and followCall() have settled the state.
    QuorvexController* c = controller();
    if (!c)
        return;
    CallState* call = c->call();
    // The group signals take no arguments, so Qt drops whatever the source signal carries.
    auto relay = [this, call](auto source, auto target) {
        m_listeners << connect(call, source, this, target);
    };
    relay(&CallState::activeCallChanged, &ActiveCallOverlayState::shownChanged);
    relay(&CallState::callOverlayExpandedChanged, &ActiveCallOverlayState::shownChanged);
    relay(&CallState::activeCallChanged, &ActiveCallOverlayState::callChanged);
    // The status text and tone read hold and transfer fields from the call itself, so the status
    // group needs this signal besides the connected flag and the timer.
    relay(&CallState::activeCallChanged, &ActiveCallOverlayState::statusChanged);
    relay(&CallState::callConnectedChanged, &ActiveCallOverlayState::statusChanged);
    relay(&CallState::callSecondsChanged, &ActiveCallOverlayState::statusChanged);
    relay(&CallState::callQualitySampleChanged, &ActiveCallOverlayState::qualityChanged);
    // recordingActive() reads CallState while audioBluetooth() reads the controller, so this group
    // is fed from both objects.
    relay(&CallState::recordingActiveChanged, &ActiveCallOverlayState::callOpsChanged);
    relay(&CallState::consultTargetChanged, &ActiveCallOverlayState::consultChanged);
    relay(&CallState::consultStatusChanged, &ActiveCallOverlayState::consultChanged);
    relay(&CallState::consultLimitNoticeChanged, &ActiveCallOverlayState::consultChanged);
    // Connected after the relays of the same signal: Qt runs directly connected slots in
    // connection order, so callChanged has gone out before followCall() may emit newCall.
    m_listeners << connect(call, &CallState::activeCallChanged, this, &ActiveCallOverlayState::bindVideo);
    m_listeners << connect(call, &CallState::activeCallChanged, this, &ActiveCallOverlayState::followCall);
    // The security pill shows the preferred codec from the softphone settings while there is no
    // sample, so its group must follow the controller as well as the samples.
    m_listeners << connect(c, &QuorvexController::sipChanged, this, &ActiveCallOverlayState::qualityChanged);
    m_listeners << connect(c, &QuorvexController::sipChanged, this, &ActiveCallOverlayState::lineChanged);
    m_listeners << connect(c, &QuorvexController::networkChanged, this, &ActiveCallOverlayState::networkChanged);
    m_listeners << connect(c, &QuorvexController::diallingChanged, this, &ActiveCallOverlayState::crmChanged);
    m_listeners << connect(c, &QuorvexController::callOpsChanged, this, &ActiveCallOverlayState::callOpsChanged);
    m_listeners << connect(c, &QuorvexController::realtimeChanged, this, &ActiveCallOverlayState::meetingChanged);
    // A controller can arrive with a call already running, and no activeCallChanged would announce
    // that one, so both steps are run once by hand.
    bindVideo();
    followCall();
}

void ActiveCallOverlayState::followCall()
{
    // An empty id stands for no call, because callUuid() answers that when there is no controller
    // or no active call.
    const QString uuid = callUuid();
    // No call: whichever comes next is new, even under the same id.
    if (uuid.isEmpty())
        m_lastCallUuid.clear();
    // A change within the same call ends here, so it keeps the open panel and the typed target.
    // Ids a, a, b give newCall twice, and so do a, none, a.
    if (uuid.isEmpty() || uuid == m_lastCallUuid)
        return;
    // Stored before any signal goes out, so a slot that leads back here for the same call returns
    // early.
    m_lastCallUuid = uuid;
    // The three share one signal, raised only if something was really open or typed. It comes
    // before newCall, so listeners of newCall find the reset state.
    if (m_showDtmfPad || m_showTransferPanel || !m_transferTarget.isEmpty()) {
        m_showDtmfPad = false;
        m_showTransferPanel = false;
        m_transferTarget.clear();
        Q_EMIT changed();
    }
    Q_EMIT newCall();
}

// --- what is shown ---------------------------------------------------------------------

namespace {

// Folds "no controller" and "no call" into one empty optional, so the getters need a single check.
// It returns by value: a getter works on its own copy of the call.
std::optional<ActiveSoftphoneCall> activeCallOf(const QuorvexController* c)
{
    if (!c)
        return std::nullopt;
    return c->call()->activeCall();
}

} // namespace

bool ActiveCallOverlayState::shown() const
{
    QuorvexController* c = controller();
    return c && c->call()->activeCall() && c->call()->callOverlayExpanded();
}

QString ActiveCallOverlayState::callUuid() const
{
    const auto call = activeCallOf(controller());
    return call ? call->callUuid : QString();
}

QString ActiveCallOverlayState::number() const
{
    const auto call = activeCallOf(controller());
    return call ? call->number : QString();
}

QString ActiveCallOverlayState::label() const
{
    const auto call = activeCallOf(controller());
    return call ? call->label : QString();
}

bool ActiveCallOverlayState::isMuted() const
{
    const auto call = activeCallOf(controller());
    return call && call->isMuted;
}

bool ActiveCallOverlayState::isOnHold() const
{
    const auto call = activeCallOf(controller());
    return call && call->isOnHold;
}

bool ActiveCallOverlayState::isVideo() const
{
    const auto call = activeCallOf(controller());
    return call && call->isVideo;
}

bool ActiveCallOverlayState::isCameraEnabled() const
{
    const auto call = activeCallOf(controller());
    return call && call->isCameraEnabled;
}

QString ActiveCallOverlayState::dtmfText() const
{
    const auto call = activeCallOf(controller());
    // An empty text stands for no tones sent, so the prefix never appears alone.
    if (!call || call->dtmfSent.isEmpty())
        return {};
    return QStringLiteral("DTMF Tones Sent: ") + call->dtmfSent;
}

QString ActiveCallOverlayState::directionText() const
{
    const auto call = activeCallOf(controller());
    // The condition is false without a call too, so the text then reads as outbound.
    return call && call->isIncoming ? QStringLiteral("INBOUND CALL") : QStringLiteral("OUTBOUND CALL");
}

QColor ActiveCallOverlayState::directionTone() const
{
    const auto call = activeCallOf(controller());
    return call && call->isIncoming ? StatusTone::outbound() : StatusTone::info();
}

QString ActiveCallOverlayState::videoPlaceholder() const { return QStringLiteral("HD Video P2P Stream • ") + number(); }

// The order of the checks is the priority, and the first match wins. A call on hold with
// transferredTo set to 204 reads "TRANSFERRING → EXT 204", without the timer. Own hold comes
// before the other side's, so when both apply the text names the one Resume can end.
QString ActiveCallOverlayState::statusText() const
{
    QuorvexController* c = controller();
    const auto call = activeCallOf(c);
    if (!call)
        return {};
    if (call->transferredTo)
        return QStringLiteral("TRANSFERRING → EXT ") + *call->transferredTo;
    if (call->isOnHold)
        return QStringLiteral("ON HOLD • ") + c->call()->formattedCallTimer();
    // The other side's hold is theirs to end: told apart from ours, which Resume ends.
    if (call->isHeldByRemote)
        return QStringLiteral("Held by the other party • ") + c->call()->formattedCallTimer();
    if (!c->call()->callConnected())
        return QStringLiteral("DIALING / RINGING...");
    return QStringLiteral("LIVE • ") + c->call()->formattedCallTimer();
}

QColor ActiveCallOverlayState::statusTone() const
{
    QuorvexController* c = controller();
    const auto call = activeCallOf(c);
    // Either hold, or a call not yet connected, gives the warning tone. With no call the tone is
    // good, but statusText() is empty then.
    if (call && (call->isOnHold || call->isHeldByRemote || !c->call()->callConnected()))
        return StatusTone::warning();
    return StatusTone::good();
}

int ActiveCallOverlayState::gridColumns(int tiles, double width)
{
    // The lower bound of 1 also covers a width of zero, as before the first layout, and keeps the
    // divisions below from dividing by zero.
    const int fit = std::clamp(int(width / 76), 1, 6);
    if (tiles <= fit)
        return std::max(tiles, 1);
    // Both divisions round up. With 7 tiles in a width of 500, fit is 6 and rows is (7 + 5) / 6 =
    // 2; the columns are then (7 + 1) / 2 = 4, giving rows of 4 and 3 instead of 6 and 1.
    const int rows = (tiles + fit - 1) / fit;
    return (tiles + rows - 1) / rows;
}

QString ActiveCallOverlayState::qualityPillText(const CallQualitySample& sample)
{
    // The two-string arg() fills %1 and %2 in one pass and leaves %3 for the rounded number. A mos
    // of 4.21, the label Good and an rttMs of 38.6 read "MOS 4.2 Good • 39ms".
    return QStringLiteral("MOS %1 %2 • %3ms")
        .arg(QString::number(sample.mos, 'f', 1), sample.label)
        .arg(qRound64(sample.rttMs));
}

QColor ActiveCallOverlayState::qualityPillTone(double mos)
{
    // Compared at the one decimal shown, so a pill reading 4.0 is never amber.
    const double shown = std::round(mos * 10.0) / 10.0;
    // 3.96 rounds to 4.0 and is good, 3.94 rounds to 3.9 and is a warning; 3.36 still reaches 3.4,
    // while 3.34 falls to 3.3 and is critical.
    if (shown >= 4.0)
        return StatusTone::good();
    if (shown >= 3.4)
        return StatusTone::warning();
    return StatusTone::critical();
}

QString ActiveCallOverlayState::securityPillText(const std::optional<CallQualitySample>& sample, const QString& preferredCodec)
{
    // A sample's codec is taken as it is, while the setting is put in upper case: without a
    // sample, "opus" gives "OPUS • DTLS-SRTP".
    QString text = (sample ? sample->codec : preferredCodec.toUpper()) + QStringLiteral(" • DTLS-SRTP");
    if (sample && !sample->sas.isEmpty())
        text += QStringLiteral(" • SAS ") + sample->sas;
    return text;
}

bool ActiveCallOverlayState::qualityShown() const
{
    QuorvexController* c = controller();
    return c && c->call()->callQualitySample().has_value();
}

QString ActiveCallOverlayState::qualityText() const
{
    QuorvexController* c = controller();
    if (!c || !c->call()->callQualitySample())
        return {};
    return qualityPillText(*c->call()->callQualitySample());
}

QColor ActiveCallOverlayState::qualityTone() const
{
    QuorvexController* c = controller();
    // This tone only fills the gap while there is no sample; qualityShown() is false at the same
    // time.
    if (!c || !c->call()->callQualitySample())
        return StatusTone::critical();
    return qualityPillTone(c->call()->callQualitySample()->mos);
}

QString ActiveCallOverlayState::securityText() const
{
    QuorvexController* c = controller();
    if (!c)
        return {};
    return securityPillText(c->call()->callQualitySample(), c->softphoneSettings().preferredCodec);
}

QString ActiveCallOverlayState::lineText() const
{
    QuorvexController* c = controller();
    return QStringLiteral("Ext %1 • OPUS SRTP").arg(c ? c->registeredExtension() : QString());
}

bool ActiveCallOverlayState::networkShown() const
{
    QuorvexController* c = controller();
    // Any level other than "ok" shows the pill, an empty one included.
    return c && c->networkWarning().level != QLatin1String("ok");
}

QString ActiveCallOverlayState::networkText() const
{
    QuorvexController* c = controller();
    if (!c)
        return {};
    const NetworkWarningState w = c->networkWarning();
    return w.title + QStringLiteral(" • ") + w.detail;
}

bool ActiveCallOverlayState::crmShown() const
{
    QuorvexController* c = controller();
    return c && c->crmCallerProfile().has_value();
}

QString ActiveCallOverlayState::crmText() const
{
    QuorvexController* c = controller();
    if (!c || !c->crmCallerProfile())
        return {};
    const CrmCallerProfile& p = *c->crmCallerProfile();
    QStringList parts;
    if (!p.company.isEmpty())
        parts << p.company;
    // The call count is the one part that is always there, so the line is never a bare prefix. No
    // company, 12 calls and a notes size of 3 read "CRM: 12 calls • 3 notes".
    parts << QStringLiteral("%1 calls").arg(p.totalCalls);
    if (!p.notes.isEmpty())
        parts << QStringLiteral("%1 notes").arg(p.notes.size());
    return QStringLiteral("CRM: ") + parts.join(QStringLiteral(" • "));
}

bool ActiveCallOverlayState::audioBluetooth() const
{
    QuorvexController* c = controller();
    // Lower-casing first makes the match independent of how the label is written; the word may
    // stand anywhere in it.
    return c && c->audioOutputLabel().toLower().contains(QLatin1String("bluetooth"));
}

bool ActiveCallOverlayState::recordingActive() const
{
    QuorvexController* c = controller();
    return c && c->call()->recordingActive();
}

bool ActiveCallOverlayState::consultShown() const { return hasConsultCall(); }

QString ActiveCallOverlayState::consultText() const
{
    QuorvexController* c = controller();
    if (!c || !hasConsultCall())
        return {};
    // Until a status arrives the strip reads as dialling: target 1003 gives "Consult: 1003 •
    // DIALING". Filling both places in one call keeps a percent sign in the target from being
    // taken for a marker.
    return QStringLiteral("Consult: %1 • %2")
        .arg(c->call()->consultTarget().value_or(QString()), c->call()->consultStatus().value_or(QStringLiteral("DIALING")));
}

bool ActiveCallOverlayState::hasConsultCall() const
{
    QuorvexController* c = controller();
    return c && c->hasConsultCall();
}

QString ActiveCallOverlayState::consultButtonText() const
{
    return hasConsultCall() ? QStringLiteral("+1 Consult Limit Reached") : QStringLiteral("Warm Consult (+1)");
}

QString ActiveCallOverlayState::consultLimitNotice() const
{
    QuorvexController* c = controller();
    return c ? c->call()->consultLimitNotice().value_or(QString()) : QString();
}

bool ActiveCallOverlayState::meetingShown() const
{
    QuorvexController* c = controller();
    return c && c->agoraSession().has_value();
}

QString ActiveCallOverlayState::meetingChannel() const
{
    QuorvexController* c = controller();
    return c && c->agoraSession() ? c->agoraSession()->channelName : QString();
}

QString ActiveCallOverlayState::meetingTitle() const { return QStringLiteral("Agora Group Channel: ") + meetingChannel(); }

QString ActiveCallOverlayState::meetingLine() const
{
    QuorvexController* c = controller();
    if (!c || !c->agoraSession())
        return {};
    const AgoraEscalationSession& s = *c->agoraSession();
    // The uid is filled in first and takes %1; the two-string arg() then fills %2 and %3 together.
    return QStringLiteral("UID %1 • %2 • %3")
        .arg(s.uid)
        .arg(s.hasAppId ? QStringLiteral("App ID Ready") : QStringLiteral("Set AGORA_APP_ID in Settings"), s.inviteNote);
}

QString ActiveCallOverlayState::meetingJoinUrl() const
{
    QuorvexController* c = controller();
    return c && c->agoraSession() ? c->agoraSession()->joinUrl : QString();
}

QVariantList ActiveCallOverlayState::quickConsults()
{
    QVariantList out;
    // The keys are the names the view reads from each entry. The first one gives number "1002" and
    // text "Consult 1002 Sales", and its number is what quickConsult() expects back.
    for (const QuickConsult& q : kQuickConsults)
        out << QVariantMap{{QStringLiteral("number"), QString::fromLatin1(q.number)},
                           {QStringLiteral("text"), QStringLiteral("Consult ") + QString::fromLatin1(q.text)}};
    return out;
}

// --- video -----------------------------------------------------------------------------

bool ActiveCallOverlayState::remoteVideoShown() const
{
    // A renderer with no track yet would show a black panel: the placeholder says more.
    QuorvexController* c = controller();
    return c && c->sipEngine() && videoRendererHasVideo(c->remoteVideoRenderer());
}

bool ActiveCallOverlayState::localPreviewShown() const
{
    QuorvexController* c = controller();
    // The camera flag belongs to the call, yet this property notifies through videoChanged.
    // bindVideo() runs on activeCallChanged and ends with that signal, which is how a camera
    // switch reaches the preview.
    return c && c->sipEngine() && isCameraEnabled() && videoRendererObject(c->localVideoRenderer()) != nullptr;
}

void ActiveCallOverlayState::setLocalSink(QObject* sink)
{
    if (m_localSink == sink)
        return;
    // Stored before bindVideo(), which reads the member and not the argument.
    m_localSink = sink;
    bindVideo();
    // bindVideo() returns without a signal while there is no engine, so the new sink is announced
    // here in any case.
    Q_EMIT videoChanged();
}

void ActiveCallOverlayState::setRemoteSink(QObject* sink)
{
    if (m_remoteSink == sink)
        return;
    m_remoteSink = sink;
    bindVideo();
    Q_EMIT videoChanged();
}

// The engine makes its renderers at the first video use, which the call's video flag
// follows; they are handed the views' sinks whenever either side changes.
void ActiveCallOverlayState::bindVideo()
{
    QuorvexController* c = controller();
    // Runs before the first video use as well; the next activeCallChanged or new sink tries again.
    if (!c || !c->sipEngine())
        return;
    media::VideoRenderer* local = c->localVideoRenderer();
    media::VideoRenderer* remote = c->remoteVideoRenderer();
    if (local && m_localSink)
        setVideoRendererSink(local, m_localSink);
    if (remote && m_remoteSink)
        setVideoRendererSink(remote, m_remoteSink);
    m_boundLocal = videoRendererObject(local);
    // This runs many times in one call, so the track link is renewed only when the renderer
    // differs. The old link must go first, or the former renderer would still raise videoChanged.
    if (m_boundRemote != videoRendererObject(remote)) {
        disconnect(m_remoteTrack);
        m_boundRemote = videoRendererObject(remote);
        m_remoteTrack = onVideoRendererTrackChanged(remote, this, [this] { Q_EMIT videoChanged(); });
    }
    Q_EMIT videoChanged();
}

// --- actions ---------------------------------------------------------------------------

void ActiveCallOverlayState::setTransferTarget(const QString& text)
{
    // An unchanged text emits nothing, so a field that writes back the value it was just given
    // starts no loop.
    if (m_transferTarget == text)
        return;
    m_transferTarget = text;
    Q_EMIT changed();
}

void ActiveCallOverlayState::toggleDtmfPad()
{
    // The pad and the panel are never both open: they start closed, each toggle shuts the other
    // when it opens, and followCall() closes both. The single signal comes after both flags are
    // set, so no binding sees them open together.
    m_showDtmfPad = !m_showDtmfPad;
    if (m_showDtmfPad)
        m_showTransferPanel = false;
    Q_EMIT changed();
}

void ActiveCallOverlayState::toggleTransferPanel()
{
    m_showTransferPanel = !m_showTransferPanel;
    if (m_showTransferPanel)
        m_showDtmfPad = false;
    Q_EMIT changed();
}

void ActiveCallOverlayState::minimize()
{
    // Nothing changes here directly: shown() reads the controller's flag and is evaluated again
    // when callOverlayExpandedChanged comes back.
    if (QuorvexController* c = controller())
        c->setCallOverlayExpanded(false);
}

void ActiveCallOverlayState::toggleMute()
{
    // No local copy is flipped: isMuted() reads the active call, so the tile shows the call's real
    // state and not the last tap.
    if (QuorvexController* c = controller())
        c->toggleMute();
}

void ActiveCallOverlayState::toggleHold()
{
    if (QuorvexController* c = controller())
        c->toggleHold();
}

void ActiveCallOverlayState::toggleCamera()
{
    if (QuorvexController* c = controller())
        c->toggleCallCamera();
}

void ActiveCallOverlayState::flipCamera()
{
    if (QuorvexController* c = controller())
        c->switchCallCamera();
}

void ActiveCallOverlayState::sendDtmf(const QString& key)
{
    if (QuorvexController* c = controller())
        c->sendDtmf(key);
}

void ActiveCallOverlayState::hangup()
{
    if (QuorvexController* c = controller())
        c->hangupCall();
}

void ActiveCallOverlayState::quickConsult(const QString& number)
{
    // The number stays in the field after the consult starts, so blindTransfer() can use it
    // without retyping.
    setTransferTarget(number);
    if (QuorvexController* c = controller())
        c->startConsultCall(number);
}

void ActiveCallOverlayState::warmConsult()
{
    // Only the copy is trimmed, and the field keeps what was typed: " 1002 " is dialled as "1002",
    // and a field of spaces counts as empty.
    const QString target = m_transferTarget.trimmed();
    QuorvexController* c = controller();
    if (!c || target.isEmpty() || hasConsultCall())
        return;
    c->startConsultCall(target);
}

void ActiveCallOverlayState::blindTransfer()
{
    const QString target = m_transferTarget.trimmed();
    QuorvexController* c = controller();
    // Unlike warmConsult(), this also goes through while a consult call is open. The target stays
    // in the field until followCall() clears it for the next call.
    if (!c || target.isEmpty())
        return;
    c->transferActiveCall(target);
}

void ActiveCallOverlayState::returnToCaller()
{
    if (QuorvexController* c = controller())
        c->cancelConsultCall();
}

void ActiveCallOverlayState::runCallControl(CallControl operation)
{
    // The first callable starts the chosen operation and the second receives its result. The
    // operation is captured by value, so the lambda holds no reference to a parameter that ends
    // with this method.
    m_callControl.run(
        [operation](QuorvexController& c) {
            switch (operation) {
            case CallControl::FlipDevice:
                return c.flipActiveCall();
            case CallControl::Park:
                return c.parkActiveCall();
            case CallControl::Record:
                return c.toggleCallRecording();
            case CallControl::CompleteWarmTransfer:
                return c.completeWarmTransfer();
            case CallControl::Merge:
                // Merge leaves the switch for the return below, which gives the lambda a return on
                // every path. With no default case, a compiler that checks enum switches can point
                // out a newly added operation.
                break;
            }
            return c.mergeThreeWayConference();
        },
        [this](const CallControlResult& result) { Q_EMIT noticeRequested(result.message, !result.ok); });
}

void ActiveCallOverlayState::copyMeetingLink()
{
    const QString link = meetingJoinUrl();
    // With no meeting the link is empty, and the clipboard keeps what it had.
    if (!link.isEmpty())
        QGuiApplication::clipboard()->setText(link);
    Q_EMIT noticeRequested(QStringLiteral("Copied Agora Group Meeting link"), false);
}

} // namespace quorvex
