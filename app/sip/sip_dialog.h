#pragma once

#include "sip/sip_message.h"

#include <optional>

namespace quorvex::sip {

// The state two user agents share for one INVITE or SUBSCRIBE relationship (RFC 3261
// section 12): Call-ID, tags, CSeq counters, remote target and route set. A value;
// INVITE sessions, re-INVITE, REFER and INFO build their in-dialog requests through it.
class SipDialog {
public:
    enum class State { Early, Confirmed, Terminated };

    // From our request and a response carrying a To tag (1xx early, 2xx confirmed).
    static std::optional<SipDialog> createAsUac(const SipMessage& request, const SipMessage& response);
    // From a request we answer with `localTag` in our To.
    static std::optional<SipDialog> createAsUas(const SipMessage& request, const QByteArray& localTag);

    QByteArray callId() const { return m_callId; }
    QByteArray localTag() const { return m_localTag; }
    QByteArray remoteTag() const { return m_remoteTag; }
    quint32 localSeq() const { return m_localSeq; }
    std::optional<quint32> remoteSeq() const { return m_remoteSeq; }
    const SipUri& remoteTarget() const { return m_remoteTarget; }
    QList<QByteArray> routeSet() const { return m_routeSet; }
    State state() const { return m_state; }

    // True when the message belongs to this dialog (Call-ID and both tags).
    bool matches(const SipMessage& message) const;
    // A new request inside the dialog; every method but ACK and CANCEL takes the next CSeq.
    SipMessage makeRequest(const QByteArray& method);
    // The ACK for a 2xx to the INVITE with CSeq number `inviteSeq`.
    SipMessage makeAck(quint32 inviteSeq) const;
    // Checks a request from the peer: false (answer 500) when its CSeq went backwards.
    // Target-refresh requests update the remote target.
    bool receiveRequest(const SipMessage& request);
    // A 2xx to our request confirms an early dialog and may refresh the target.
    void receiveResponse(const SipMessage& response);
    void terminate() { m_state = State::Terminated; }

private:
    QByteArray m_callId;
    QByteArray m_localTag;
    QByteArray m_remoteTag;
    QByteArray m_localUri;   // From value without tag
    QByteArray m_remoteUri;  // To value without tag
    quint32 m_localSeq = 0;
    std::optional<quint32> m_remoteSeq;
    SipUri m_remoteTarget;
    QList<QByteArray> m_routeSet;
    State m_state = State::Early;
};

} // namespace quorvex::sip
