/*
 * Ties a WebSocket transport, a transaction layer and a registrator into one scriptable SIP
 * endpoint and records its traffic. Received messages pass from the transport to the layer and end
 * up in `acks`, in `requests` with `transactions`, or, through a handler per sent request, in
 * `responses`. Requests leave through the layer and are noted in `sent`, while sendDirect goes
 * straight to the transport and leaves no record. After start, connecting triggers the
 * registration. To call, a test uses request, send and then acknowledge, which looks the INVITE up
 * in `sent`; to be called, it passes the received transaction to answer.
 */
#include "support/sip_test_peer.h"

#include "sip/sip_digest.h"
#include "sip/sip_registration.h"
#include "sip/sip_transaction.h"
#include "sip/sip_transport.h"

#include <QUrl>

namespace quorvex::testing {

using namespace quorvex::sip;

SipTestPeer::SipTestPeer(const QString& wsUrl, const QString& extension, const QString& password, const QString& domain,
                         QObject* parent)
    : QObject(parent)
    , m_extension(extension)
    , m_password(password)
    , m_domain(domain)
    , m_url(wsUrl)
    , m_transport(new SipWebSocketTransport(this))
{
    // The layer has no transport of its own and sends through this callback, so the transport must
    // exist first, as the initialiser list ensures.
    m_layer = new SipTransactionLayer([this](const SipMessage& m) { return m_transport->send(m); }, this);
    // The random user part keeps the contacts of several peers apart, even on one extension.
    m_contact = "<sip:peer" + randomToken(6) + '@' + m_transport->viaHost() + ";transport=ws>";
    SipRegistrationIdentity id;
    id.registrar = *SipUri::parse("sip:" + domain.toUtf8());
    id.aor = *SipUri::parse("sip:" + extension.toUtf8() + '@' + domain.toUtf8());
    id.authUser = extension.toUtf8();
    id.password = password.toUtf8();
    id.userAgent = "QuorvexTestPeer";
    id.contact = m_contact;
    id.viaTransport = "WS";
    id.viaHost = m_transport->viaHost();
    m_registrator = new SipRegistrator(m_layer, id, this);
    connect(m_transport, &SipWebSocketTransport::stateChanged, this, [this](SipTransportState state) {
        // Runs on every change to Connected, so a connection opened anew registers again.
        if (state == SipTransportState::Connected)
            m_registrator->registerNow(600);
    });
    connect(m_transport, &SipWebSocketTransport::messageReceived, m_layer, &SipTransactionLayer::receive);
    connect(m_layer, &SipTransactionLayer::ackReceived, this, [this](const SipMessage& ack) { acks.append(ack); });
    connect(m_layer, &SipTransactionLayer::newRequest, this, [this](SipServerTransaction* t) {
        // Both lists are filled before `onRequest` runs, so the callback finds its request last in
        // each. They share indices, and a transaction that is gone leaves a null entry rather than
        // shifting the rest.
        requests.append(t->request());
        transactions.append(t);
        if (onRequest)
            onRequest(t);
    });
}

SipTestPeer::~SipTestPeer() = default;

// Only opens the connection; registration follows later from the event loop, so wait for
// isRegistered before calling.
void SipTestPeer::start() { m_transport->open(m_url); }

bool SipTestPeer::isRegistered() const { return m_registrator->isRegistered(); }

void SipTestPeer::addVia(SipMessage& m) const
{
    // The sender's Via has to be the topmost one, and the new branch on each call is what makes
    // the message a transaction of its own.
    m.prependHeader("Via", "SIP/2.0/WS " + m_transport->viaHost() + ";branch=" + newBranch());
}

SipMessage SipTestPeer::request(const QByteArray& method, const QByteArray& target)
{
    SipMessage m = SipMessage::request(method, *SipUri::parse(target));
    addVia(m);
    m.addHeader("Max-Forwards", "70");
    // From is tagged and To is not, since the far end adds its tag when it answers.
    m.addHeader("From", "<sip:" + m_extension.toUtf8() + '@' + m_domain.toUtf8() + ">;tag=" + randomToken(8));
    m.addHeader("To", '<' + target + '>');
    m.addHeader("Call-ID", randomToken(16));
    // The counter runs across all calls of this peer; as each request here has a new Call-ID, gaps
    // within a call do no harm.
    m.addHeader("CSeq", QByteArray::number(++m_cseq) + ' ' + method);
    m.addHeader("Contact", m_contact);
    return m;
}

void SipTestPeer::send(const SipMessage& request) { sendChallenged(request, false); }

void SipTestPeer::sendChallenged(SipMessage request, bool authorised)
{
    sent.append(request);
    auto* t = m_layer->sendRequest(request);
    // The request is captured by value because the retry is built from it after this method has
    // returned.
    connect(t, &SipClientTransaction::responseReceived, this, [this, request, authorised](const SipMessage& r) {
        responses.append(r);
        // `authorised` limits this to one retry: a second challenge is recorded in `responses`
        // like any other answer.
        if (authorised || (r.statusCode != 401 && r.statusCode != 407))
            return;
        const auto challenge = SipDigestChallenge::parse(
            r.header(r.statusCode == 401 ? "www-authenticate" : "proxy-authenticate").value_or(QByteArray()));
        if (!challenge)
            return;
        // The digest covers the method and the request URI, so the retry must keep both unchanged.
        const auto auth = buildDigestAuthorization(*challenge, {m_extension.toUtf8(), m_password.toUtf8()},
                                                   request.method, request.requestUri.toString(), randomToken(8), 1);
        SipMessage again = request;
        // The retry is a new transaction and needs a new branch and a higher CSeq, while Call-ID
        // and From tag stay. A first INVITE sent as `1 INVITE` goes out again as `2 INVITE`.
        again.removeHeader("via");
        addVia(again);
        again.setHeader("CSeq", QByteArray::number(++m_cseq) + ' ' + request.method);
        again.addHeader(r.statusCode == 401 ? "Authorization" : "Proxy-Authorization", auth.value_or(QByteArray()));
        sendChallenged(again, true);
    });
}

bool SipTestPeer::sendDirect(const SipMessage& message) { return m_transport->send(message); }

std::optional<SipDialog> SipTestPeer::answer(SipServerTransaction* invite, int code, const QString& sdp,
                                             const QByteArray& tag)
{
    // Any code but 200 gets the reason "Answer", for example `180 Answer`. Use the same `tag` for
    // a 180 and the 200 after it, as the To tag is part of the dialog's identity.
    SipMessage r = invite->makeResponse(code, code == 200 ? QByteArray("OK") : QByteArray("Answer"), tag);
    if (code < 300)
        r.addHeader("Contact", m_contact);
    if (!sdp.isEmpty()) {
        r.addHeader("Content-Type", "application/sdp");
        r.body = sdp.toUtf8();
    }
    invite->respond(r);
    // A provisional answer such as 180 yields no dialog here, even though it carries a tag.
    if (code < 200 || code >= 300)
        return std::nullopt;
    return SipDialog::createAsUas(invite->request(), tag);
}

std::optional<SipDialog> SipTestPeer::acknowledge(const SipMessage& response)
{
    const auto cseq = response.cseq();
    if (!cseq)
        return std::nullopt;
    for (const SipMessage& request : std::as_const(sent)) {
        // Call-ID alone is ambiguous after a challenge, when `sent` holds the INVITE twice. With
        // CSeq 1 and 2 in the list, a 200 carrying 2 picks the second one.
        if (request.method != "INVITE" || request.header("call-id") != response.header("call-id") || !request.cseq()
            || request.cseq()->number != cseq->number)
            continue;
        std::optional<SipDialog> dialog = SipDialog::createAsUac(request, response);
        if (!dialog)
            return std::nullopt;
        // An ACK repeats the number of the INVITE it confirms. For a 2xx it is a transaction of
        // its own, hence the fresh Via, and it gets no answer, hence the direct send.
        SipMessage ack = dialog->makeAck(cseq->number);
        addVia(ack);
        sendDirect(ack);
        return dialog;
    }
    return std::nullopt;
}

// Numbering comes from the dialog, not from `m_cseq`. A challenge is only recorded, not answered.
// A body needs its Content-Type among `headers`, as none is added here.
void SipTestPeer::sendInDialog(SipDialog& dialog, const QByteArray& method, const QList<SipHeader>& headers,
                               const QByteArray& body)
{
    SipMessage m = dialog.makeRequest(method);
    addVia(m);
    m.addHeader("Contact", m_contact);
    for (const auto& h : headers)
        m.addHeader(h.name, h.raw);
    m.body = body;
    // Recorded so that acknowledge can also find an INVITE sent within a dialog.
    sent.append(m);
    auto* t = m_layer->sendRequest(m);
    connect(t, &SipClientTransaction::responseReceived, this, [this](const SipMessage& r) { responses.append(r); });
}

} // namespace quorvex::testing
