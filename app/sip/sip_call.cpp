/*
 * Runs one SIP call in either direction, from the first INVITE until the host is told through
 * callDone that nothing is left to wait for. A caller's path goes from media offer to INVITE,
 * perhaps a digest retry, then ACK and answer; a callee's from a check of the offer to 180, 200
 * and the awaited ACK. Media work happens in coroutines that raise m_busy while suspended, so the
 * call is not reported as done under them. What the host sees passes through emitEvent and finish,
 * and the first finish decides the outcome. Once established, hold, unhold and a new connection
 * share renegotiate, which lets one offer run at a time. BYE has to be sent before finish, because
 * finish terminates the dialog and sendBye does nothing on a terminated one.
 */
#include "sip/sip_call.h"

#include "config/timing.h"
#include "sip/sip_digest.h"
#include "sip/sip_refer.h"
#include "sip/sip_transaction.h"
#include "sip/sip_transport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chrono>

namespace quorvex::sip {

using namespace std::chrono_literals;

namespace {

const QByteArray kAllow = "INVITE,ACK,CANCEL,BYE,OPTIONS,INFO,REFER,NOTIFY,UPDATE";
const QByteArray kSdp = "application/sdp";
const QByteArray kDtmfRelay = "application/dtmf-relay";

// The SDP body of a message as text; nothing when there is none, and when the body is
// not text (not UTF-8, or with control characters such as NUL), which no media is given.
std::optional<QString> sdpOf(const SipMessage& m)
{
    // Parameters are cut off and case is ignored, so "Application/SDP; charset=utf-8" compares
    // equal to kSdp.
    const QByteArray type = m.header("content-type").value_or(QByteArray()).split(';').first().trimmed().toLower();
    if (type != kSdp || m.body.isEmpty())
        return std::nullopt;
    // Stateless makes a multi-byte sequence cut off at the end of the body an error, where a
    // stateful decoder would keep it and wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(m.body);
    if (utf8.hasError())
        return std::nullopt;
    for (const QChar c : std::as_const(text))
        if ((c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            || c.unicode() == 0x7f)
            return std::nullopt;
    return text;
}

// Runs the full text checks, so a body that is labelled application/sdp but does not decode counts
// as no SDP.
bool isSdp(const SipMessage& m) { return sdpOf(m).has_value(); }

// Gives the bare lower-case media type without parameters, and an empty array when the header is
// missing.
QByteArray contentType(const SipMessage& m)
{
    return m.header("content-type").value_or(QByteArray()).split(';').first().trimmed().toLower();
}

SipCallEvent makeEvent(SipCallState state, SipOriginator originator, int statusCode = 0, const QString& cause = {})
{
    SipCallEvent e;
    e.state = state;
    e.originator = originator;
    e.statusCode = statusCode;
    e.cause = cause;
    return e;
}

} // namespace

// A null connection address wins over the direction attribute: with one, the audio is Inactive
// even if the SDP says sendrecv. Without either, SDP's own default of sendrecv applies.
MediaDirection sdpAudioDirection(const QString& sdp)
{
    if (hasNullConnection(sdp, u"audio"))
        return MediaDirection::Inactive;
    return sdpDirection(sdp, u"audio").value_or(MediaDirection::SendRecv);
}

// Call-ID and local tag are drawn once here because they must stay the same when the INVITE is
// repeated with credentials. There is no dialog until a response brings the far side's tag.
// m_ackTimer gets no handler on this side, since the caller sends the ACK and does not wait for
// one.
SipCall::SipCall(SipCallHost* host, SipCallEnv env, SipUri target, SipCallOptions options, QObject* parent)
    : SipUaCall(parent)
    , m_host(host)
    , m_env(std::move(env))
    , m_direction(SipCallDirection::Outgoing)
    , m_options(std::move(options))
    , m_callId(randomToken(22))
    , m_localTag(randomToken(10))
    , m_target(std::move(target))
{
    m_remote.uri = m_target;
    m_ackTimer.setSingleShot(true);
    m_glareTimer.setSingleShot(true);
    // A single-shot timer is already inactive when its timeout fires, so the isActive check in
    // renegotiate lets this retry through.
    connect(&m_glareTimer, &QTimer::timeout, this, [this] { renegotiate(); });
    m_refer = makeRefer();
}

// Only reads the INVITE and answers nothing yet. Both the dialog and the offer may come out empty;
// start turns these cases into a 400 or a 488.
SipCall::SipCall(SipCallHost* host, SipCallEnv env, SipServerTransaction* invite, QObject* parent)
    : SipUaCall(parent)
    , m_host(host)
    , m_env(std::move(env))
    , m_direction(SipCallDirection::Incoming)
    , m_localTag(randomToken(10))
    , m_serverInvite(invite)
{
    const SipMessage& request = invite->request();
    m_callId = request.callId();
    if (const auto from = request.from())
        m_remote = *from;
    // A CANCEL carries the same branch as the INVITE it cancels, so this value is what
    // isInviteBranch compares with.
    if (const auto via = request.topVia())
        m_inviteBranch = via->branch();
    m_remoteOffer = sdpOf(request).value_or(QString());
    m_dialog = SipDialog::createAsUas(request, m_localTag);
    m_ackTimer.setSingleShot(true);
    connect(&m_ackTimer, &QTimer::timeout, this, [this] {
        // No ACK for our 2xx: the far side never got it.
        if (!m_confirmed && !m_ended) {
            // BYE first: finish terminates the dialog, after which sendBye would return without
            // sending.
            sendBye();
            finish(SipCallState::Ended, SipOriginator::System, QStringLiteral("No ACK"));
        }
    });
    m_glareTimer.setSingleShot(true);
    connect(&m_glareTimer, &QTimer::timeout, this, [this] { renegotiate(); });
    m_refer = makeRefer();
}

// Wires the transfer helper to this call. The local tag is copied into it, so m_localTag has to be
// set before this runs; both constructors set it in their initializer lists.
SipRefer* SipCall::makeRefer()
{
    SipRefer::Dialog dialog;
    dialog.layer = m_env.layer;
    dialog.localTag = m_localTag;
    // The dialog is looked up when a request is wanted, not captured now, because an outgoing call
    // has none yet at construction. Once the call has ended no further request is handed out.
    dialog.newRequest = [this](const QByteArray& method) -> std::optional<SipMessage> {
        if (m_ended || !m_dialog)
            return std::nullopt;
        return newRequest(method);
    };
    auto* refer = new SipRefer(std::move(dialog), this);
    connect(refer, &SipRefer::progress, this, &SipCall::referProgress);
    // The far party reached the transfer target: our part of the call is over.
    connect(refer, &SipRefer::transferred, this, [this] { hangup(); });
    // A failed transfer is only reported and the call itself goes on. Code 486 with the reason
    // "Busy Here" gives the cause "Transfer failed: 486 Busy Here", while a refusal by the other
    // party has a fixed text.
    connect(refer, &SipRefer::failed, this, [this](int code, const QByteArray& reason, bool refused) {
        QString cause = QStringLiteral("Transfer refused by the other party");
        if (!refused) {
            cause = QStringLiteral("Transfer failed: ") + QString::number(code);
            if (!reason.isEmpty())
                cause += QLatin1Char(' ') + QString::fromUtf8(reason);
        }
        emitEvent(makeEvent(SipCallState::TransferFailed, SipOriginator::Remote, code, cause));
    });
    return refer;
}

// Covers a call destroyed without finish. After a normal end the media has been closed there
// already and m_media is still set, so close runs a second time.
SipCall::~SipCall()
{
    if (m_media)
        m_media->close();
}

// The user part is percent-encoded in a URI: "%2B123" reads as "+123" here.
QString SipCall::remoteIdentity() const { return QString::fromUtf8(QByteArray::fromPercentEncoding(m_remote.uri.user)); }

QString SipCall::remoteDisplayName() const { return QString::fromUtf8(m_remote.displayName); }

// An incoming INVITE is checked before the host hears of it. One that forms no dialog gets 400 and
// one without an acceptable offer gets 488; both set m_silent first, so that finish raises no
// event, though callDone still follows.
void SipCall::start()
{
    if (m_direction == SipCallDirection::Outgoing) {
        emitEvent(makeEvent(SipCallState::CallInitiation, SipOriginator::Local));
        sendInvite();
        return;
    }
    if (!m_serverInvite)
        return;
    if (!m_dialog) {
        m_serverInvite->respond(m_serverInvite->makeResponse(400, "Bad Request", m_localTag));
        m_silent = true;
        finish(SipCallState::Failed, SipOriginator::Remote, QStringLiteral("Bad Request"), 400);
        return;
    }
    // We take offers in the INVITE only, and only those our media can answer: refused
    // at once rather than after ringing.
    std::optional<QString> refusal;
    // Without a media factory only the presence of an offer is checked; doAnswer then fails later
    // for lack of media.
    if (m_remoteOffer.isEmpty())
        refusal = QStringLiteral("no SDP offer");
    else if (m_env.mediaFactory)
        refusal = m_env.mediaFactory->offerRefusal(m_remoteOffer);
    if (refusal) {
        qCInfo(lcSip) << "refused an INVITE:" << *refusal;
        auto r = m_serverInvite->makeResponse(488, "Not Acceptable Here", m_localTag);
        r.addHeader("Accept", kSdp);
        m_serverInvite->respond(r);
        m_silent = true;
        finish(SipCallState::Failed, SipOriginator::Remote, QStringLiteral("Not Acceptable Here"), 488);
        return;
    }
    emitEvent(makeEvent(SipCallState::CallInitiation, SipOriginator::Remote));
    if (m_ended || !m_serverInvite)
        return;  // refused at once by the listener
    // The 180 carries the same local tag that the later 200 will have, so the caller sees both as
    // one dialog.
    auto ringing = m_serverInvite->makeResponse(180, "Ringing", m_localTag);
    ringing.addHeader("Contact", m_env.contact);
    ringing.addHeader("Allow", kAllow);
    m_serverInvite->respond(ringing);
    emitEvent(makeEvent(SipCallState::Progress, SipOriginator::Local, 180));
}

// Creates the media at most once, so options given after that do not rebuild it. It can leave
// m_media null, when there is no factory or the factory yields nothing, and callers have to check
// for that.
void SipCall::createMedia(const SipCallOptions& options)
{
    if (m_media || !m_env.mediaFactory)
        return;
    CallMediaConfig config = m_env.media;
    config.video = options.video;
    config.mediaConstraints = options.mediaConstraints;
    config.preferredCodec = options.preferredCodec;
    config.audioOutputId = options.audioOutputId;
    m_media = m_env.mediaFactory->create(config);
    if (!m_media)
        return;
    connect(m_media.get(), &CallMedia::streamAdded, this, [this](bool remote, bool audio, bool video) {
        SipCallEvent e = makeEvent(SipCallState::Stream, remote ? SipOriginator::Remote : SipOriginator::Local);
        e.streamHasAudio = audio;
        e.streamHasVideo = video;
        emitEvent(e);
    });
}

// After the end only Failed and Ended pass, so a late media signal or a resumed coroutine cannot
// report progress on a dead call. The host may hang up from inside callEvent, which is why start
// and sendInvite look at m_ended again after emitting.
void SipCall::emitEvent(SipCallEvent event)
{
    if (m_silent)
        return;
    if (m_ended && event.state != SipCallState::Failed && event.state != SipCallState::Ended)
        return;
    m_host->callEvent(this, event);
}

// The first call decides state and cause; later ones return at once. m_ended is set before the
// media is closed and the host is told, so a hangup made from within those steps cannot end the
// call twice.
void SipCall::finish(SipCallState state, SipOriginator originator, const QString& cause, int statusCode)
{
    if (m_ended)
        return;
    m_ended = true;
    m_ackTimer.stop();
    m_glareTimer.stop();
    if (m_dialog)
        m_dialog->terminate();
    if (m_media)
        m_media->close();
    SipCallEvent e = makeEvent(state, originator, statusCode, cause);
    if (!m_silent)
        m_host->callEvent(this, e);
    maybeDone();
}

// Tells the host once that the call has nothing left to do. It is called again wherever something
// it waits for may have cleared: a coroutine resumes, the INVITE transaction terminates, or a
// postponed CANCEL or BYE has gone out.
void SipCall::maybeDone()
{
    if (!m_ended || m_done || m_busy > 0 || m_byePending || m_cancelPending)
        return;
    // An outgoing INVITE that we cancelled still waits to send its CANCEL, then for its
    // 487 (or a late 2xx to acknowledge and end).
    if (m_inviteTx)
        return;
    m_done = true;
    m_host->callDone(this);
}

// Silence comes before the hangup, so the far side still gets its BYE, CANCEL or final response
// while the host gets no event.
void SipCall::abandon()
{
    m_silent = true;
    if (!m_ended)
        hangup();
    m_ended = true;
}

// An established call outlives the loss of its connection and is refreshed by transportRestored.
// One that is not yet established fails here, leaving at most a postponed CANCEL or BYE for the
// next connection.
void SipCall::transportLost()
{
    if (m_ended || m_established)
        return;
    // A 2xx we acknowledged confirmed the far side's dialog: it gets its BYE later.
    if (m_dialog && m_dialog->state() == SipDialog::State::Confirmed)
        sendBye();
    else if (m_direction == SipCallDirection::Outgoing && m_inviteSent && !m_cancelSent)
        // The proxy keeps our INVITE ringing at the far end: a CANCEL over the next
        // connection still finds its transaction (same branch), as a BYE waits too.
        m_cancelPending = true;
    // Dropping the INVITE transaction makes its response handler ignore whatever still comes and
    // keeps callDone from waiting for it. A pending CANCEL or BYE still holds callDone back.
    m_serverInvite = nullptr;
    m_inviteTx = nullptr;
    finish(SipCallState::Failed, SipOriginator::System, QStringLiteral("Connection Error"));
}

void SipCall::transportRestored()
{
    if (m_cancelPending) {
        // Cleared before the attempt, because sendCancel sets it again if the connection has gone
        // once more, and maybeDone must then keep waiting.
        m_cancelPending = false;
        sendCancel();
        maybeDone();
        return;
    }
    if (m_byePending) {
        m_byePending = false;
        // Built directly and not through sendBye: the call has been finished since the BYE was
        // postponed, so its dialog is terminated and sendBye would refuse it.
        m_env.layer->sendRequest(newRequest("BYE"));
        maybeDone();
        return;
    }
    if (m_ended || !m_established)
        return;
    // The far side's requests reach us through the new connection only once the dialog
    // carries our Contact from it (the proxy ties the Contact to the connection).
    m_renegotiatePending = true;
    renegotiate();
}

// --- requests

void SipCall::addCommonHeaders(SipMessage& m, bool withContact)
{
    // Each pass makes a new branch and with it a new transaction. CANCEL must not go through here,
    // as it has to repeat the branch of its INVITE.
    m.prependHeader("Via", "SIP/2.0/" + m_env.viaTransport + ' ' + m_env.viaHost + ";branch=" + newBranch());
    if (withContact)
        m.addHeader("Contact", m_env.contact);
    m.addHeader("User-Agent", m_env.userAgent);
}

// Needs m_dialog to be set. Callers check it first, or rely on m_byePending, which is only set
// while there is a dialog.
SipMessage SipCall::newRequest(const QByteArray& method)
{
    SipMessage m = m_dialog->makeRequest(method);
    // These methods can refresh the address the peer sends to, so they carry our Contact; BYE,
    // INFO and OPTIONS go without.
    const bool targetRefresh = method == "INVITE" || method == "UPDATE" || method == "REFER" || method == "NOTIFY";
    addCommonHeaders(m, targetRefresh);
    if (method == "INVITE")
        m.addHeader("Allow", kAllow);
    return m;
}

QCoro::Task<void> SipCall::sendInvite()
{
    // The call may be destroyed while a co_await is suspended. After each resumption this guard
    // has to be checked before any member is touched, m_busy included; the other coroutines here
    // follow the same pattern.
    QPointer<SipCall> self(this);
    createMedia(m_options);
    if (!m_media) {
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("No media"));
        co_return;
    }
    ++m_busy;
    const QString offer = co_await m_media->createOffer(MediaDirection::SendRecv);
    if (!self)
        co_return;
    --m_busy;
    // Ended while the offer was being made: no INVITE has gone out, so there is nothing to cancel.
    // Only the callDone that m_busy held back is still due.
    if (m_ended) {
        maybeDone();
        co_return;
    }
    if (offer.isEmpty()) {
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Media error: ") + m_media->lastError());
        co_return;
    }
    if (m_cancelWanted) {
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Canceled"));
        co_return;
    }
    // A template without CSeq, Via and Contact; sendInitialInvite adds these for each try.
    SipMessage m = SipMessage::request("INVITE", m_target);
    m.addHeader("Max-Forwards", "70");
    m.addHeader("To", SipNameAddr{{}, m_target, {}}.toString());
    m.addHeader("From", SipNameAddr{m_env.displayName, m_env.aor, {}}.toString() + ";tag=" + m_localTag);
    m.addHeader("Call-ID", m_callId);
    m.addHeader("Allow", kAllow);
    m.addHeader("Content-Type", kSdp);
    m.body = offer.toUtf8();
    m_invite = m;
    emitEvent(makeEvent(SipCallState::Connecting, SipOriginator::Local));
    if (m_ended)
        co_return;
    sendInitialInvite(std::nullopt, std::nullopt);
}

// Sends the first INVITE, or repeats it with credentials. A repeat is a new transaction with the
// next CSeq number and a new branch, under the same Call-ID and From tag.
void SipCall::sendInitialInvite(std::optional<QByteArray> authHeader, std::optional<QByteArray> authValue)
{
    SipMessage m = m_invite;
    m_inviteSeq = m_inviteSeq + 1;
    m.setHeader("CSeq", QByteArray::number(m_inviteSeq) + " INVITE");
    m.removeHeader("authorization");
    m.removeHeader("proxy-authorization");
    if (authHeader && authValue)
        m.addHeader(*authHeader, *authValue);
    // On a repeat these headers are left over from the previous try. Without removing them the
    // request would carry two Via lines and the old branch.
    m.removeHeader("via");
    m.removeHeader("contact");
    m.removeHeader("user-agent");
    addCommonHeaders(m, true);
    // m_invite has to hold exactly what was sent: sendCancel copies its Via, and the dialogs of
    // later responses are created from it.
    m_invite = m;
    // Starts afresh for each try, since a CANCEL may go out only after a provisional response to
    // the INVITE it cancels.
    m_provisional = false;
    m_inviteSent = true;
    auto* t = m_env.layer->sendRequest(m);
    m_inviteTx = t;
    // The comparison with t shuts out the transaction of an earlier try. After a 401 the new
    // INVITE has taken its place in m_inviteTx, and the end of the old one must not clear that.
    connect(t, &SipClientTransaction::responseReceived, this, [this, t](const SipMessage& r) {
        if (m_inviteTx == t)
            onInviteResponse(r);
    });
    connect(t, &SipClientTransaction::terminated, this, [this, t] {
        if (m_inviteTx == t)
            m_inviteTx = nullptr;
        maybeDone();
    });
}

void SipCall::onInviteResponse(const SipMessage& response)
{
    const int code = response.statusCode;
    if (code < 200) {
        m_provisional = true;
        // Sends the CANCEL that hangup could not send while no provisional response had arrived.
        // The host already sees the call as ended by then; only m_inviteTx has kept it from being
        // done.
        if (m_cancelWanted && !m_cancelSent) {
            sendCancel();
            return;
        }
        // A 100 comes from the next hop and says nothing about the called party, so it raises no
        // Progress.
        if (code == 100 || m_ended)
            return;
        // The first tagged provisional response sets the early dialog and later ones leave it
        // alone. A 2xx replaces it in any case, because another device with another tag may be the
        // one that answers.
        if (const auto to = response.to(); to && to->tag() && !m_dialog)
            m_dialog = SipDialog::createAsUac(m_invite, response);
        if (isSdp(response) && !m_remoteAnswerApplied) {
            applyAnswer(response, false);  // early media
            return;
        }
        emitEvent(makeEvent(SipCallState::Progress, SipOriginator::Remote, code, QString::fromUtf8(response.reasonPhrase)));
        return;
    }
    if (code < 300) {
        auto dialog = SipDialog::createAsUac(m_invite, response);
        if (!dialog) {
            finish(SipCallState::Failed, SipOriginator::Remote, QStringLiteral("Bad Response"), code);
            return;
        }
        m_dialog = dialog;
        // Every 2xx gets its ACK, also one that crossed our CANCEL.
        SipMessage ack = m_dialog->makeAck(m_inviteSeq);
        // The ACK leaves before the answer is applied: the far side repeats its 2xx until the ACK
        // arrives, and setting up media may take a while.
        addCommonHeaders(ack, false);
        m_env.layer->sendDirect(ack);
        // A 2xx that arrives after a local hangup. finish has terminated only the earlier dialog,
        // so the one just created still gets its BYE; the finish below then does nothing if the
        // call has already ended.
        if (m_ended || m_cancelWanted) {
            sendBye();
            finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Canceled"));
            return;
        }
        applyAnswer(response, true);
        return;
    }
    // Credentials are tried once. A second 401 or 407, or a challenge that cannot be parsed or
    // answered, falls through to the failure below.
    if ((code == 401 || code == 407) && !m_authTried && !m_ended) {
        m_authTried = true;
        const QByteArray challengeName = code == 401 ? "www-authenticate" : "proxy-authenticate";
        std::optional<SipDigestChallenge> challenge;
        for (const auto& v : response.headerValues(challengeName))
            if ((challenge = SipDigestChallenge::parse(v)))
                break;
        if (challenge) {
            const auto auth = buildDigestAuthorization(*challenge, {m_env.authUser, m_env.password}, "INVITE",
                                                       m_target.toString(), randomToken(16), 1);
            if (auth) {
                sendInitialInvite(code == 401 ? QByteArray("Authorization") : QByteArray("Proxy-Authorization"), *auth);
                return;
            }
        }
    }
    QString cause = QString::fromUtf8(response.reasonPhrase);
    if (code == 487 || m_cancelSent)
        cause = QStringLiteral("Canceled");
    // Cleared before finish, so that callDone is not held up by a transaction that has its final
    // response. The maybeDone after it serves a call ended earlier by hangup, for which finish
    // returns at once.
    m_inviteTx = nullptr;
    finish(SipCallState::Failed, SipOriginator::Remote, cause, code);
    maybeDone();
}

// Applies the SDP of a provisional response (final false) or of the 2xx (final true). The message
// is taken by value because the coroutine outlives the signal that delivered it.
QCoro::Task<void> SipCall::applyAnswer(SipMessage response, bool final)
{
    QPointer<SipCall> self(this);
    const int code = response.statusCode;
    bool ok = true;
    const std::optional<QString> sdp = sdpOf(response);
    if (sdp && !sdpHasActiveMedia(*sdp, u"audio")) {
        // The far side rejected our audio (port 0): a call without media is none.
        ok = false;
    } else if (sdp && (!m_remoteAnswerApplied || *sdp != m_media->remoteDescription())) {
        // Reached for the first answer, or for SDP that differs from the one in use; a 200
        // repeating the SDP of its 183 is not applied again. The flag is set before the wait, so
        // that onInviteResponse does not start on another provisional answer meanwhile.
        m_remoteAnswerApplied = true;
        ++m_busy;
        const QString answer = *sdp;
        const bool applied = co_await m_media->setRemoteAnswer(answer);
        if (!self)
            co_return;
        --m_busy;
        ok = applied;
    } else if (final && !m_remoteAnswerApplied) {
        ok = false;  // a 2xx without an answer to our offer
    }
    if (m_ended) {
        maybeDone();
        co_return;
    }
    if (!final) {
        // Failed early media does not fail the call. Taking the flag back lets the SDP of a later
        // response be tried.
        if (!ok)
            m_remoteAnswerApplied = false;
        emitEvent(makeEvent(SipCallState::Progress, SipOriginator::Remote, code, QString::fromUtf8(response.reasonPhrase)));
        co_return;
    }
    if (!ok) {
        // The 2xx has been acknowledged, so the far side counts the call as up and only a BYE can
        // end it.
        sendBye();
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Bad Media Description"), 488);
        co_return;
    }
    // The caller is established and confirmed in one step, since its ACK has already gone out. If
    // the answer puts us on hold, that Hold event comes before Accepted.
    m_established = true;
    m_confirmed = true;
    m_inviteTx = nullptr;
    updateRemoteHold(m_media->remoteDescription());
    emitEvent(makeEvent(SipCallState::Accepted, SipOriginator::Remote, code));
    emitEvent(makeEvent(SipCallState::Confirmed, SipOriginator::Local, code));
}

// Cancels the INVITE last sent. Without a connection it is only noted as pending, and m_cancelSent
// stays false so that transportRestored can send it.
void SipCall::sendCancel()
{
    if (m_cancelSent || !m_inviteSent)
        return;
    if (!m_host->isConnected()) {
        m_cancelPending = true;  // sent once the connection is back
        return;
    }
    m_cancelSent = true;
    SipMessage c = SipMessage::request("CANCEL", m_invite.requestUri);
    // The far side finds the INVITE by this Via and its branch, so it is copied and not made anew.
    // The CSeq number is the same too: "2 INVITE" is cancelled by "2 CANCEL".
    if (const auto via = m_invite.headerValues("via"); !via.isEmpty())
        c.addHeader("Via", via.first());
    for (const auto& route : m_invite.headerValues("route"))
        c.addHeader("Route", route);
    c.addHeader("Max-Forwards", "70");
    // From and To are those of the INVITE itself, so To stays without a tag even when a
    // provisional response has supplied one.
    c.addHeader("From", m_invite.header("from").value_or(QByteArray()));
    c.addHeader("To", m_invite.header("to").value_or(QByteArray()));
    c.addHeader("Call-ID", m_callId);
    c.addHeader("CSeq", QByteArray::number(m_inviteSeq) + " CANCEL");
    c.addHeader("User-Agent", m_env.userAgent);
    m_env.layer->sendRequest(c);
}

// Does nothing without a dialog, on a terminated one or while a BYE is already waiting, so
// repeated calls send one BYE. A postponed BYE keeps callDone back until it is sent.
void SipCall::sendBye()
{
    if (!m_dialog || m_dialog->state() == SipDialog::State::Terminated || m_byePending)
        return;
    if (!m_host->isConnected()) {
        // Sent once the connection is back, so that the far side does not keep the call.
        m_byePending = true;
        return;
    }
    SipMessage bye = newRequest("BYE");
    m_env.layer->sendRequest(bye);
    m_dialog->terminate();
}

// --- answering

std::optional<QString> SipCall::answer(const SipCallOptions& options)
{
    if (m_direction != SipCallDirection::Incoming)
        return QStringLiteral("Not an incoming call");
    if (m_ended || !m_serverInvite)
        return QStringLiteral("The call has ended");
    if (m_answering || m_established)
        return QStringLiteral("The call is already answered");
    // Returning no error from here on means only that answering has begun; its outcome reaches the
    // host as events. The flag keeps a second answer out while the media is still at work.
    m_answering = true;
    m_options = options;
    doAnswer(options);
    return std::nullopt;
}

QCoro::Task<void> SipCall::doAnswer(SipCallOptions options)
{
    QPointer<SipCall> self(this);
    createMedia(options);
    if (!m_media) {
        if (m_serverInvite)
            m_serverInvite->respond(m_serverInvite->makeResponse(500, "Server Internal Error", m_localTag));
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("No media"));
        co_return;
    }
    ++m_busy;
    const QString answer = co_await m_media->createAnswer(m_remoteOffer, MediaDirection::SendRecv);
    if (!self)
        co_return;
    --m_busy;
    // A CANCEL, a hangup or a lost connection during the wait has finished the call and cleared
    // m_serverInvite, so the answer is dropped and no response is sent.
    if (m_ended || !m_serverInvite) {
        maybeDone();
        co_return;
    }
    if (answer.isEmpty()) {
        auto r = m_serverInvite->makeResponse(488, "Not Acceptable Here", m_localTag);
        m_serverInvite->respond(r);
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Bad Media Description"), 488);
        co_return;
    }
    auto ok = m_serverInvite->makeResponse(200, "OK", m_localTag);
    ok.addHeader("Contact", m_env.contact);
    ok.addHeader("Allow", kAllow);
    ok.addHeader("User-Agent", m_env.userAgent);
    ok.addHeader("Content-Type", kSdp);
    ok.body = answer.toUtf8();
    m_serverInvite->respond(ok);
    // The INVITE has its final response. Clearing the pointer keeps hangup and receiveCancel from
    // answering it a second time.
    m_serverInvite = nullptr;
    m_established = true;
    // Established but not confirmed until the ACK comes. Until then renegotiate only notes what is
    // wanted, and if the timer fires first the call is ended with BYE.
    m_ackTimer.start(Timing::of(Delay::SipTransactionTimeout));
    updateRemoteHold(m_remoteOffer);
    emitEvent(makeEvent(SipCallState::Accepted, SipOriginator::Local, 200));
}

// Counts only for the first ACK of an incoming call; once m_confirmed is set, later ones are
// ignored. A hold requested between our 200 and this ACK is sent now.
void SipCall::receiveAck(const SipMessage& ack)
{
    Q_UNUSED(ack);
    if (m_confirmed || m_ended || m_direction != SipCallDirection::Incoming || !m_established)
        return;
    m_confirmed = true;
    m_ackTimer.stop();
    emitEvent(makeEvent(SipCallState::Confirmed, SipOriginator::Remote));
    if (m_renegotiatePending)
        renegotiate();
}

// The CANCEL gets its own 200 in any case, and an INVITE still unanswered gets 487 as well. A
// CANCEL that crosses our 200 changes nothing, and the call goes on.
void SipCall::receiveCancel(SipServerTransaction* cancel)
{
    cancel->respond(cancel->makeResponse(200, "OK", m_localTag));
    if (!m_serverInvite || m_established)
        return;
    m_serverInvite->respond(m_serverInvite->makeResponse(487, "Request Terminated", m_localTag));
    m_serverInvite = nullptr;
    finish(SipCallState::Failed, SipOriginator::Remote, QStringLiteral("Canceled"), 487);
}

bool SipCall::receiveStrayAnswer(const SipMessage& response)
{
    // Every 2xx gets its ACK (RFC 3261 section 13.2.2.4): a repeated one of our dialog
    // again, and one of a second dialog of our first INVITE (another device answered it
    // too), which is then ended with BYE.
    const auto cseq = response.cseq();
    if (!cseq)
        return false;
    if (m_dialog && m_dialog->matches(response)) {
        // The number comes from the response itself, because it may repeat the 2xx to the first
        // INVITE or to a later re-INVITE, and the ACK has to match that one.
        SipMessage ack = m_dialog->makeAck(cseq->number);
        addCommonHeaders(ack, false);
        m_env.layer->sendDirect(ack);
        return true;
    }
    const auto from = response.from();
    if (m_direction != SipCallDirection::Outgoing || !m_inviteSent || response.callId() != m_callId || !from
        || from->tag() != m_localTag || cseq->number != m_inviteSeq)
        return false;
    auto other = SipDialog::createAsUac(m_invite, response);
    // The response belongs to our INVITE but forms no dialog to send an ACK in. It still counts as
    // handled, so the caller gets true.
    if (!other)
        return true;
    SipMessage ack = other->makeAck(m_inviteSeq);
    addCommonHeaders(ack, false);
    m_env.layer->sendDirect(ack);
    // The second dialog lives only in this function; m_dialog and the state of the call stay as
    // they are.
    SipMessage bye = other->makeRequest("BYE");
    addCommonHeaders(bye, false);
    m_env.layer->sendRequest(bye);
    return true;
}

// --- control

std::optional<QString> SipCall::hangup(int statusCode, const QByteArray& reasonPhrase)
{
    if (m_ended)
        return std::nullopt;
    if (m_direction == SipCallDirection::Incoming && !m_established) {
        // Only final codes from 300 to 699 can decline a call. So 603 is kept, while 0 or 200
        // becomes 480.
        const int code = statusCode >= 300 && statusCode < 700 ? statusCode : 480;
        const QByteArray reason = reasonPhrase.isEmpty() ? QByteArray("Temporarily Unavailable") : reasonPhrase;
        if (m_serverInvite)
            m_serverInvite->respond(m_serverInvite->makeResponse(code, reason, m_localTag));
        m_serverInvite = nullptr;
        finish(SipCallState::Failed, SipOriginator::Local, QString::fromUtf8(reason), code);
        return std::nullopt;
    }
    if (m_direction == SipCallDirection::Outgoing && !m_established) {
        // Outlives this function: if the INVITE is out without a provisional response, a CANCEL
        // may not be sent yet. onInviteResponse sends it on the first one, or ends a 2xx that
        // crosses with BYE.
        m_cancelWanted = true;
        if (m_inviteSent && m_provisional)
            sendCancel();
        else if (m_inviteSent && m_dialog && m_dialog->state() == SipDialog::State::Confirmed)
            sendBye();
        // For the host the call is over at once, while callDone still waits for the INVITE
        // transaction to close.
        finish(SipCallState::Failed, SipOriginator::Local, QStringLiteral("Canceled"));
        return std::nullopt;
    }
    sendBye();
    finish(SipCallState::Ended, SipOriginator::Local, {});
    return std::nullopt;
}

// Read each time an offer or answer is made, so a re-INVITE from the far side during our hold is
// also answered SendOnly.
MediaDirection SipCall::wantedDirection() const
{
    return m_localHold ? MediaDirection::SendOnly : MediaDirection::SendRecv;
}

// Repeating a hold succeeds without a new event or offer. The event goes out before the far side
// has answered the re-INVITE, and a refusal does not take the hold back.
std::optional<QString> SipCall::hold()
{
    if (m_ended || !m_established)
        return QStringLiteral("The call is not established");
    if (m_localHold)
        return std::nullopt;
    m_localHold = true;
    emitEvent(makeEvent(SipCallState::Hold, SipOriginator::Local));
    renegotiate();
    return std::nullopt;
}

std::optional<QString> SipCall::unhold()
{
    if (m_ended || !m_established)
        return QStringLiteral("The call is not established");
    if (!m_localHold)
        return std::nullopt;
    m_localHold = false;
    emitEvent(makeEvent(SipCallState::Unhold, SipOriginator::Local));
    renegotiate();
    return std::nullopt;
}

std::optional<QString> SipCall::mute()
{
    if (m_ended)
        return QStringLiteral("The call has ended");
    // Comes before the m_muted check, so that a repeated mute still reaches media created after
    // the first one. Muting is local and sends nothing to the far side.
    if (m_media)
        m_media->setMuted(true);
    if (m_muted)
        return std::nullopt;
    m_muted = true;
    SipCallEvent e = makeEvent(SipCallState::Muted, SipOriginator::Local);
    e.audio = true;
    emitEvent(e);
    return std::nullopt;
}

std::optional<QString> SipCall::unmute()
{
    if (m_ended)
        return QStringLiteral("The call has ended");
    if (m_media)
        m_media->setMuted(false);
    if (!m_muted)
        return std::nullopt;
    m_muted = false;
    SipCallEvent e = makeEvent(SipCallState::Unmuted, SipOriginator::Local);
    e.audio = true;
    emitEvent(e);
    return std::nullopt;
}

// Asks for a new offer, now or as soon as possible. Several requests made during a running
// exchange merge into one, because the direction is read when the offer is made: hold, unhold and
// hold again leave a single SendOnly offer.
void SipCall::renegotiate()
{
    if (m_ended || !m_established || !m_dialog)
        return;
    // The deferred wish is taken up again when the running exchange finishes, when the ACK arrives
    // or when the connection returns; after a 491 the glare timer does it.
    if (m_reinviteBusy || !m_confirmed || m_glareTimer.isActive() || !m_host->isConnected()) {
        m_renegotiatePending = true;
        return;
    }
    m_renegotiatePending = false;
    m_reinviteBusy = true;
    sendReinvite();
}

// Runs with m_reinviteBusy set by renegotiate, and the flag stays set until the answer has been
// applied. In that time receiveRequest meets an INVITE from the far side with 491.
QCoro::Task<void> SipCall::sendReinvite()
{
    QPointer<SipCall> self(this);
    ++m_busy;
    const QString offer = co_await m_media->createOffer(wantedDirection());
    if (!self)
        co_return;
    --m_busy;
    if (m_ended || offer.isEmpty() || !m_dialog) {
        m_reinviteBusy = false;
        maybeDone();
        co_return;
    }
    SipMessage m = newRequest("INVITE");
    m.addHeader("Content-Type", kSdp);
    m.body = offer.toUtf8();
    // Kept for the ACK, which must bear the number of this INVITE, even if an INFO or another
    // request has raised the dialog's counter since.
    const quint32 seq = m.cseq() ? m.cseq()->number : 0;
    auto* t = m_env.layer->sendRequest(m);
    connect(t, &SipClientTransaction::responseReceived, this, [this, seq](const SipMessage& r) {
        if (r.statusCode < 200)
            return;
        if (r.statusCode < 300) {
            if (m_dialog) {
                m_dialog->receiveResponse(r);
                SipMessage ack = m_dialog->makeAck(seq);
                addCommonHeaders(ack, false);
                m_env.layer->sendDirect(ack);
            }
            applyReinviteAnswer(sdpOf(r).value_or(QString()));
            return;
        }
        // From here the offer has failed. Unless the code is one of those handled below, such as
        // with a 488, the call goes on with the session it had.
        m_reinviteBusy = false;
        if (r.statusCode == 491) {
            // Glare: try again after a random pause (RFC 3261 section 14.1).
            m_renegotiatePending = false;
            // bounded(1900) yields 0 to 1899, so the pause is 2100 to 3999 ms before scaling.
            const int ms = 2100 + int(QRandomGenerator::global()->bounded(1900));
            m_glareTimer.start(Timing::scaled(std::chrono::milliseconds(ms)));
            return;
        }
        if (r.statusCode == 408 || r.statusCode == 481) {
            // The dialog is gone.
            sendBye();
            finish(SipCallState::Ended, SipOriginator::System, QString::fromUtf8(r.reasonPhrase), r.statusCode);
            return;
        }
        if (m_renegotiatePending)
            renegotiate();
    });
}

// Also called with an empty answer, just to release the exchange. m_reinviteBusy is cleared only
// after the media has dealt with the answer, so the next offer cannot overlap it.
QCoro::Task<void> SipCall::applyReinviteAnswer(QString answer)
{
    QPointer<SipCall> self(this);
    if (!answer.isEmpty() && m_media && !m_ended) {
        ++m_busy;
        const bool ok = co_await m_media->setRemoteAnswer(answer);
        if (!self)
            co_return;
        --m_busy;
        Q_UNUSED(ok);
    }
    m_reinviteBusy = false;
    if (m_renegotiatePending)
        renegotiate();
    maybeDone();
}

// The transaction is held by QPointer because it can vanish while the answer is being made; then
// there is nobody left to respond to.
QCoro::Task<void> SipCall::answerReinvite(QPointer<SipServerTransaction> transaction, QString offer)
{
    QPointer<SipCall> self(this);
    ++m_busy;
    const QString answer = co_await m_media->createAnswer(offer, wantedDirection());
    if (!self)
        co_return;
    --m_busy;
    m_reinviteBusy = false;
    if (!transaction || m_ended) {
        maybeDone();
        co_return;
    }
    if (answer.isEmpty() && m_media->answerRefusedForNow()) {
        // Not now (a codec change before the media is connected): the call goes on as it
        // was, and the far side may offer it again.
        transaction->respond(transaction->makeResponse(491, "Request Pending", m_localTag));
    } else if (answer.isEmpty()) {
        transaction->respond(transaction->makeResponse(488, "Not Acceptable Here", m_localTag));
    } else {
        auto ok = transaction->makeResponse(200, "OK", m_localTag);
        ok.addHeader("Contact", m_env.contact);
        ok.addHeader("Allow", kAllow);
        ok.addHeader("Content-Type", kSdp);
        ok.body = answer.toUtf8();
        transaction->respond(ok);
        // Only an accepted offer changes the hold state; a refused one leaves the former session
        // in force.
        updateRemoteHold(offer);
    }
    if (m_renegotiatePending)
        renegotiate();
}

void SipCall::updateRemoteHold(const QString& remoteSdp)
{
    const MediaDirection d = sdpAudioDirection(remoteSdp);
    // Directions are the far side's own: SendOnly means that it no longer listens to us. RecvOnly
    // is not a hold. Only a change raises an event, so repeating the same SDP is silent.
    const bool held = d == MediaDirection::SendOnly || d == MediaDirection::Inactive;
    if (held == m_remoteHold)
        return;
    m_remoteHold = held;
    emitEvent(makeEvent(held ? SipCallState::Hold : SipCallState::Unhold, SipOriginator::Remote));
}

// No error means that the tones were taken, not that they have been delivered. A comma stands for
// a pause. In Rfc2833 mode the whole string goes to the media at once, otherwise it is queued and
// sent as INFO requests.
std::optional<QString> SipCall::sendDtmf(const QString& tones)
{
    if (m_ended || !m_established)
        return QStringLiteral("The call is not established");
    static const QRegularExpression valid(QStringLiteral("^[0-9A-Da-d#*,]+$"));
    if (tones.isEmpty() || !valid.match(tones).hasMatch())
        return QStringLiteral("Invalid tones");
    if (m_env.dtmfMode == SipDtmfMode::Rfc2833) {
        if (!m_media || !m_media->sendDtmf(tones))
            return QStringLiteral("The far side takes no telephone-event");
        return std::nullopt;
    }
    // Tones given while others are still going out join the end of the queue, and the running
    // chain picks them up.
    m_dtmfQueue += tones.toUpper();
    if (!m_dtmfBusy)
        sendNextInfo();
    return std::nullopt;
}

// Takes one character per call and is called again by timer. For "12,3" it sends 1, waits for the
// answer and 70 ms, sends 2, waits likewise, pauses 2000 ms for the comma and sends 3, all times
// before scaling. An empty queue clears m_dtmfBusy and ends the chain.
void SipCall::sendNextInfo()
{
    if (m_ended || !m_dialog || m_dtmfQueue.isEmpty()) {
        m_dtmfBusy = false;
        return;
    }
    m_dtmfBusy = true;
    const QChar tone = m_dtmfQueue.at(0);
    m_dtmfQueue.remove(0, 1);
    if (tone == QLatin1Char(',')) {
        QTimer::singleShot(Timing::scaled(2000ms), this, [this] { sendNextInfo(); });
        return;
    }
    SipMessage info = newRequest("INFO");
    info.addHeader("Content-Type", kDtmfRelay);
    info.body = "Signal=" + QByteArray(1, char(tone.toLatin1())) + "\r\nDuration=100\r\n";
    auto* t = m_env.layer->sendRequest(info);
    // One tone at a time, each after the last one's answer and a short gap.
    connect(t, &SipClientTransaction::responseReceived, this, [this](const SipMessage& r) {
        // Any final answer moves the queue on, a refusal included, so one rejected tone does not
        // stop the rest.
        if (r.statusCode < 200)
            return;
        QTimer::singleShot(Timing::scaled(70ms), this, [this] { sendNextInfo(); });
    });
}

// Sends OPTIONS within the dialog and passes any final status code to the callback, leaving the
// call as it is. The connection is bound to this object, so the callback is not run once the call
// is destroyed.
std::optional<QString> SipCall::askFarSide(std::function<void(int)> answered)
{
    if (m_ended || !m_established || !m_dialog)
        return QStringLiteral("The call is not established");
    auto* t = m_env.layer->sendRequest(newRequest("OPTIONS"));
    connect(t, &SipClientTransaction::responseReceived, this, [answered = std::move(answered)](const SipMessage& r) {
        if (r.statusCode >= 200 && answered)
            answered(r.statusCode);
    });
    return std::nullopt;
}

// No error means only that the transfer was started. Its progress and outcome come later through
// the signals connected in makeRefer.
std::optional<QString> SipCall::refer(const QString& target)
{
    if (m_ended || !m_established || !m_dialog)
        return QStringLiteral("The call is not established");
    const auto uri = SipUri::parse(target.trimmed().toUtf8());
    if (!uri || !uri->isSip())
        return QStringLiteral("Invalid transfer target");
    m_refer->refer(*uri, m_env.aor);
    return std::nullopt;
}

// --- requests from the far side

bool SipCall::matches(const SipMessage& message) const { return m_dialog && m_dialog->matches(message); }

// Finds the call a CANCEL is meant for. Its To has no tag, so it cannot be matched by dialog as
// matches does.
bool SipCall::isInviteBranch(const QByteArray& branch) const
{
    return m_direction == SipCallDirection::Incoming && !branch.isEmpty() && branch == m_inviteBranch;
}

void SipCall::receiveRequest(SipServerTransaction* t)
{
    const SipMessage& request = t->request();
    const QByteArray method = request.method;
    if (!m_dialog || m_ended) {
        t->respond(t->makeResponse(481, "Call/Transaction Does Not Exist", m_localTag));
        return;
    }
    // A request the dialog turns down gets 500, which is also the code RFC 3261 gives for a CSeq
    // number that is out of order.
    if (!m_dialog->receiveRequest(request)) {
        t->respond(t->makeResponse(500, "Server Internal Error", m_localTag));
        return;
    }
    if (method == "BYE") {
        t->respond(t->makeResponse(200, "OK", m_localTag));
        // Terminated at once, so that no later step answers the far side's BYE with one of our
        // own.
        m_dialog->terminate();
        if (m_established)
            finish(SipCallState::Ended, SipOriginator::Remote, {});
        else
            finish(SipCallState::Failed, SipOriginator::Remote, QStringLiteral("Terminated"));
        return;
    }
    if (method == "INVITE") {
        // Our own offer is under way, or our 200 still lacks its ACK. The 491 makes the far side
        // try again later, so two offers never overlap.
        if (m_reinviteBusy || !m_confirmed || !m_media) {
            auto r = t->makeResponse(491, "Request Pending", m_localTag);
            t->respond(r);
            return;
        }
        const std::optional<QString> offer = sdpOf(request);
        if (!offer) {
            auto r = t->makeResponse(488, "Not Acceptable Here", m_localTag);
            r.addHeader("Accept", kSdp);
            t->respond(r);
            return;
        }
        SipReinviteEvent event;
        event.call = this;
        event.accept = [this](const SipCallOptions& options) { m_options = options; };
        // The host is told before the answer is made, but its accept only stores the options; the
        // offer is answered whether or not it is called.
        m_host->callReinvite(event);
        m_reinviteBusy = true;
        answerReinvite(t, *offer);
        return;
    }
    if (method == "INFO") {
        const QByteArray type = contentType(request);
        if (!request.body.isEmpty() && type != kDtmfRelay) {
            auto r = t->makeResponse(415, "Unsupported Media Type", m_localTag);
            r.addHeader("Accept", kDtmfRelay);
            t->respond(r);
            return;
        }
        // Answered before the signal, so that work done by a listener does not delay the response.
        // An INFO without a body is accepted whatever its type.
        t->respond(t->makeResponse(200, "OK", m_localTag));
        Q_EMIT infoReceived(type, request.body);
        return;
    }
    if (method == "UPDATE") {
        // New media is negotiated by INVITE only. An UPDATE without SDP changes no media and gets
        // a 200 with our current Contact.
        if (isSdp(request)) {
            t->respond(t->makeResponse(488, "Not Acceptable Here", m_localTag));
            return;
        }
        auto r = t->makeResponse(200, "OK", m_localTag);
        r.addHeader("Contact", m_env.contact);
        t->respond(r);
        return;
    }
    if (method == "REFER") {
        // Nobody in a call makes this phone call someone else: the call goes on.
        t->respond(t->makeResponse(603, "Decline", m_localTag));
        return;
    }
    if (method == "NOTIFY") {
        m_refer->receiveNotify(t);
        return;
    }
    auto r = t->makeResponse(501, "Not Implemented", m_localTag);
    r.addHeader("Allow", kAllow);
    t->respond(r);
}

} // namespace quorvex::sip
