#pragma once

#include "sip/sip_call_media.h"
#include "sip/sip_dialog.h"
#include "sip/sip_message.h"
#include "sip/sip_ua_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex::sip {

class SipClientTransaction;
class SipServerTransaction;
class SipTransactionLayer;
class SipCall;
class SipRefer;

// What a call needs of the session that runs it.
struct SipCallEnv {
    SipTransactionLayer* layer = nullptr;
    SipUri aor;
    QByteArray displayName;
    QByteArray authUser;
    QByteArray password;  // never logged
    QByteArray userAgent;
    QByteArray contact;   // our Contact name-addr
    QByteArray viaTransport;
    QByteArray viaHost;
    SipDtmfMode dtmfMode = SipDtmfMode::Rfc2833;
    CallMediaConfig media;  // ICE settings; the call adds its own constraints
    std::shared_ptr<CallMediaFactory> mediaFactory;
};

class SipCallHost {
public:
    virtual ~SipCallHost() = default;
    virtual void callEvent(SipCall* call, const SipCallEvent& event) = 0;
    virtual void callReinvite(SipReinviteEvent& event) = 0;
    // Whether requests can leave now (the session's connection is up).
    virtual bool isConnected() const = 0;
    // The call ended and has nothing left to do.
    virtual void callDone(SipCall* call) = 0;
};

// One INVITE session (RFC 3261 sections 13 and 14, RFC 6086 INFO) over a reliable
// transport: offer in the INVITE, answer in the 2xx (or early in a 183), hold and
// resume by re-INVITE, our blind transfer through its SipRefer. UI thread.
class SipCall : public SipUaCall {
    Q_OBJECT
public:
    // An outgoing call; `start` sends it.
    SipCall(SipCallHost* host, SipCallEnv env, SipUri target, SipCallOptions options, QObject* parent);
    // An incoming call for the INVITE of `invite`; `start` rings.
    SipCall(SipCallHost* host, SipCallEnv env, SipServerTransaction* invite, QObject* parent);
    ~SipCall() override;

    void start();

    // SipUaCall
    QString id() const override { return QString::fromUtf8(m_callId); }
    SipCallDirection direction() const override { return m_direction; }
    QString remoteIdentity() const override;
    QString remoteDisplayName() const override;
    CallMedia* media() const override { return m_media.get(); }
    bool isEstablished() const override { return m_established; }
    // Established and acknowledged (our ACK sent, or the far side's received).
    bool isConfirmed() const { return m_confirmed; }
    bool isEnded() const override { return m_ended; }
    bool isOnHold() const override { return m_localHold; }
    bool isRemoteHold() const override { return m_remoteHold; }
    bool isMuted() const override { return m_muted; }
    std::optional<QString> answer(const SipCallOptions& options) override;
    std::optional<QString> hangup(int statusCode = 0, const QByteArray& reasonPhrase = {}) override;
    std::optional<QString> hold() override;
    std::optional<QString> unhold() override;
    std::optional<QString> mute() override;
    std::optional<QString> unmute() override;
    std::optional<QString> sendDtmf(const QString& tones) override;
    std::optional<QString> refer(const QString& target) override;
    // Asks the far side whether it still has the call (an OPTIONS in the dialog):
    // `answered` gets the final status, a local 408 when nothing came back, 503 when the
    // connection was lost.
    std::optional<QString> askFarSide(std::function<void(int)> answered);

    // From the session: requests and ACKs of this call's dialog, a CANCEL of its INVITE.
    bool matches(const SipMessage& message) const;
    bool isInviteBranch(const QByteArray& branch) const;
    void receiveRequest(SipServerTransaction* transaction);
    void receiveAck(const SipMessage& ack);
    void receiveCancel(SipServerTransaction* cancel);
    // A 2xx to one of this call's INVITEs after its transaction ended; false when the
    // INVITE was not this call's.
    bool receiveStrayAnswer(const SipMessage& response);
    // The session goes away: end without telling anyone.
    void abandon();
    // The session's connection was lost: a call still being set up ends (its
    // transactions are gone; an INVITE of ours that may still ring gets its CANCEL once
    // the connection is back); an established one keeps its media and waits.
    void transportLost();
    // The session is connected again: a BYE or CANCEL that waited goes out, and an
    // established call moves its dialog to the new connection by a re-INVITE (our
    // Contact refreshed).
    void transportRestored();

Q_SIGNALS:
    // An INFO request from the far side (DTMF relay bodies among them).
    void infoReceived(const QByteArray& contentType, const QByteArray& body);
    // A NOTIFY about our REFER: the status line of the sipfrag.
    void referProgress(int statusCode);

private:
    SipMessage newRequest(const QByteArray& method);
    void addCommonHeaders(SipMessage& m, bool withContact);
    QCoro::Task<void> sendInvite();
    void sendInitialInvite(std::optional<QByteArray> authHeader, std::optional<QByteArray> authValue);
    void onInviteResponse(const SipMessage& response);
    QCoro::Task<void> applyAnswer(SipMessage response, bool final);
    void sendCancel();
    QCoro::Task<void> doAnswer(SipCallOptions options);
    void renegotiate();
    QCoro::Task<void> sendReinvite();
    QCoro::Task<void> applyReinviteAnswer(QString answer);
    QCoro::Task<void> answerReinvite(QPointer<SipServerTransaction> transaction, QString offer);
    void sendBye();
    void sendNextInfo();
    SipRefer* makeRefer();
    void updateRemoteHold(const QString& remoteSdp);
    void createMedia(const SipCallOptions& options);
    void emitEvent(SipCallEvent event);
    // Failed before it was established, or ended after: reported once.
    void finish(SipCallState state, SipOriginator originator, const QString& cause, int statusCode = 0);
    void maybeDone();
    MediaDirection wantedDirection() const;

    SipCallHost* m_host;
    SipCallEnv m_env;
    SipCallDirection m_direction;
    SipCallOptions m_options;
    QByteArray m_callId;
    QByteArray m_localTag;
    SipNameAddr m_remote;
    SipUri m_target;

    // Outgoing INVITE.
    SipMessage m_invite;
    bool m_inviteSent = false;
    quint32 m_inviteSeq = 0;
    bool m_authTried = false;
    bool m_provisional = false;
    bool m_cancelWanted = false;
    bool m_cancelSent = false;
    bool m_remoteAnswerApplied = false;
    QPointer<SipClientTransaction> m_inviteTx;

    // Incoming INVITE.
    QPointer<SipServerTransaction> m_serverInvite;
    QByteArray m_inviteBranch;
    QString m_remoteOffer;
    bool m_answering = false;
    QTimer m_ackTimer;

    std::optional<SipDialog> m_dialog;
    std::unique_ptr<CallMedia> m_media;
    bool m_established = false;
    bool m_confirmed = false;
    bool m_ended = false;
    bool m_done = false;
    bool m_silent = false;
    bool m_byePending = false;  // our BYE waits for the connection
    bool m_cancelPending = false;  // our CANCEL waits for the connection
    int m_busy = 0;  // coroutines in flight; the call stays until they are back

    bool m_localHold = false;
    bool m_remoteHold = false;
    bool m_muted = false;
    bool m_reinviteBusy = false;
    bool m_renegotiatePending = false;
    QTimer m_glareTimer;

    QString m_dtmfQueue;
    bool m_dtmfBusy = false;

    SipRefer* m_refer = nullptr;  // a child
};

} // namespace quorvex::sip
