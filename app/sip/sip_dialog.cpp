/*
 * Builds dialog state from the message pair that opens it, then uses that state to stamp outgoing
 * requests and to check what the peer sends. Both factories store the identities with their tags
 * removed, and makeRequest puts the tags back on. The local CSeq counter moves only in makeRequest
 * and the peer's only in receiveRequest. The remote target can move later, through a peer request
 * or a 2xx to ours, and the next makeRequest uses it.
 */
#include "sip/sip_dialog.h"

#include <algorithm>

namespace quorvex::sip {

namespace {

// The result always has the URI in angle brackets, so makeRequest can append ";tag=" and have it
// read as a header parameter, not a URI parameter.
QByteArray withoutTag(const SipNameAddr& na)
{
    SipNameAddr copy = na;
    copy.params.removeIf([](const SipParam& p) { return p.name.compare("tag", Qt::CaseInsensitive) == 0; });
    return copy.toString();
}

std::optional<SipUri> firstContact(const SipMessage& m)
{
    const auto contacts = m.contacts();
    if (contacts.isEmpty())
        return std::nullopt;
    return contacts.first().uri;
}

} // namespace

std::optional<SipDialog> SipDialog::createAsUac(const SipMessage& request, const SipMessage& response)
{
    const auto from = request.from();
    const auto to = response.to();
    const auto cseq = request.cseq();
    // Both tags are needed to identify the dialog, so a provisional response without a To tag
    // creates nothing.
    if (!from || !to || !cseq || !from->tag() || !to->tag())
        return std::nullopt;
    SipDialog d;
    d.m_callId = request.callId();
    d.m_localTag = *from->tag();
    d.m_remoteTag = *to->tag();
    d.m_localUri = withoutTag(*from);
    d.m_remoteUri = withoutTag(*to);
    d.m_localSeq = cseq->number;
    d.m_remoteTarget = firstContact(response).value_or(request.requestUri);
    d.m_routeSet = response.headerValues("record-route");
    // Proxies prepend Record-Route, so the response lists the one nearest the peer first. Our
    // requests travel the other way: "P2, P1" becomes P1, P2. The UAS side keeps the received
    // order.
    std::reverse(d.m_routeSet.begin(), d.m_routeSet.end());
    d.m_state = response.statusCode < 200 ? State::Early : State::Confirmed;
    return d;
}

std::optional<SipDialog> SipDialog::createAsUas(const SipMessage& request, const QByteArray& localTag)
{
    const auto from = request.from();
    const auto to = request.to();
    const auto cseq = request.cseq();
    const auto target = firstContact(request);
    // Contact is mandatory here because, unlike in createAsUac, there is no request URI of ours to
    // fall back on as target.
    if (!from || !to || !cseq || !target || !from->tag() || localTag.isEmpty())
        return std::nullopt;
    SipDialog d;
    d.m_callId = request.callId();
    d.m_localTag = localTag;
    d.m_remoteTag = *from->tag();
    d.m_localUri = withoutTag(*to);
    d.m_remoteUri = withoutTag(*from);
    d.m_remoteSeq = cseq->number;
    // makeRequest increments before use, so our first own request carries CSeq 1.
    d.m_localSeq = 0;
    d.m_remoteTarget = *target;
    d.m_routeSet = request.headerValues("record-route");
    return d;
}

bool SipDialog::matches(const SipMessage& message) const
{
    if (message.callId() != m_callId)
        return false;
    const auto from = message.from();
    const auto to = message.to();
    if (!from || !to)
        return false;
    // Requests from the peer carry its tag in From; responses to us carry it in To.
    if (message.isRequest())
        return from->tag() == m_remoteTag && to->tag().value_or(QByteArray()) == m_localTag;
    return from->tag() == m_localTag && to->tag().value_or(QByteArray()) == m_remoteTag;
}

SipMessage SipDialog::makeRequest(const QByteArray& method)
{
    // ACK and CANCEL take no new number because they refer to an INVITE already sent.
    if (method != "ACK" && method != "CANCEL")
        ++m_localSeq;
    SipUri requestUri = m_remoteTarget;
    QList<QByteArray> routes = m_routeSet;
    if (!routes.isEmpty()) {
        const auto first = SipNameAddr::parse(routes.first());
        if (first && !hasParam(first->uri.params, "lr")) {
            // Strict routing: the first route becomes the Request-URI, the target goes last.
            requestUri = first->uri;
            routes.removeFirst();
            routes.append('<' + m_remoteTarget.toString() + '>');
        }
    }
    SipMessage m = SipMessage::request(method, requestUri);
    for (const auto& r : routes)
        m.addHeader("Route", r);
    m.addHeader("Max-Forwards", "70");
    m.addHeader("From", m_localUri + ";tag=" + m_localTag);
    m.addHeader("To", m_remoteUri + (m_remoteTag.isEmpty() ? QByteArray() : ";tag=" + m_remoteTag));
    m.addHeader("Call-ID", m_callId);
    m.addHeader("CSeq", QByteArray::number(m_localSeq) + ' ' + method);
    return m;
}

SipMessage SipDialog::makeAck(quint32 inviteSeq) const
{
    // makeRequest is not const, so the ACK is built on a copy. Its CSeq is then replaced: with
    // INVITE 5 and a later INFO 6, the ACK must still say 5.
    SipDialog copy = *this;
    SipMessage ack = copy.makeRequest("ACK");
    ack.setHeader("CSeq", QByteArray::number(inviteSeq) + " ACK");
    return ack;
}

bool SipDialog::receiveRequest(const SipMessage& request)
{
    const auto cseq = request.cseq();
    if (!cseq)
        return false;
    if (request.method != "ACK" && request.method != "CANCEL") {
        // Repeats are refused as well as older numbers, but gaps are fine: after 7, another 7
        // fails and 9 passes. This runs before the target update, so a stale INVITE cannot
        // redirect the dialog.
        if (m_remoteSeq && cseq->number <= *m_remoteSeq)
            return false;
        m_remoteSeq = cseq->number;
    }
    if (request.method == "INVITE" || request.method == "UPDATE")
        if (const auto target = firstContact(request))
            m_remoteTarget = *target;
    return true;
}

void SipDialog::receiveResponse(const SipMessage& response)
{
    if (response.statusCode >= 200 && response.statusCode < 300) {
        m_state = State::Confirmed;
        const auto cseq = response.cseq();
        if (cseq && (cseq->method == "INVITE" || cseq->method == "UPDATE"))
            if (const auto target = firstContact(response))
                m_remoteTarget = *target;
    }
}

} // namespace quorvex::sip
