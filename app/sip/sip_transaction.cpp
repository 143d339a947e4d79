/*
 * Matches incoming messages to client and server transactions by keys built from the Via branch,
 * and drives each transaction to its end. The layer holds a table for each side; a transaction
 * enters it before its first message is sent or announced, and leaves through terminate and
 * forget. Outgoing messages pass through the one send function given to the layer. Objects are
 * freed with deleteLater, because they usually end inside their own methods or signals.
 */
#include "sip/sip_transaction.h"

#include "config/timing.h"

namespace quorvex::sip {

namespace {

// The method is part of the key because a CANCEL carries the branch of the INVITE it cancels;
// their responses must reach different transactions.
QByteArray clientKey(const QByteArray& branch, const QByteArray& method)
{
    return branch + '|' + (method == "ACK" ? QByteArray("INVITE") : method);
}

} // namespace

QByteArray newBranch() { return "z9hG4bK" + randomToken(16); }

// --- client

SipClientTransaction::SipClientTransaction(SipTransactionLayer* layer, SipMessage request, QByteArray branch)
    : QObject(layer)
    , m_layer(layer)
    , m_request(std::move(request))
    , m_branch(std::move(branch))
    , m_kind(m_request.method == "INVITE" ? SipTransactionKind::ClientInvite : SipTransactionKind::ClientNonInvite)
    , m_state(m_kind == SipTransactionKind::ClientInvite ? SipTransactionState::Calling : SipTransactionState::Trying)
{
    m_timer.setSingleShot(true);
    // For a non-INVITE the timer runs until the final response; a 1xx does not stop it.
    connect(&m_timer, &QTimer::timeout, this, [this] { failLocally(408, "Request Timeout"); });
    m_timer.start(Timing::of(Delay::SipTransactionTimeout));
}

void SipClientTransaction::receive(const SipMessage& response)
{
    // The first final response wins. Later ones that still reach the object, for example during
    // its own signal, are dropped.
    if (m_state == SipTransactionState::Terminated || m_state == SipTransactionState::Completed)
        return;
    const int code = response.statusCode;
    if (code < 200) {
        m_state = SipTransactionState::Proceeding;
        // Timer B only covers an INVITE nobody answered; a ringing call may ring on.
        if (m_kind == SipTransactionKind::ClientInvite)
            m_timer.stop();
        Q_EMIT responseReceived(response);
        return;
    }
    // A 2xx is left out because its ACK is sent by the dialog, through sendDirect.
    if (m_kind == SipTransactionKind::ClientInvite && code >= 300) {
        // The ACK for a failure belongs to the transaction.
        SipMessage ack = SipMessage::request("ACK", m_request.requestUri);
        // Reusing the INVITE's top Via keeps its branch, by which the far side matches this ACK to
        // its transaction.
        if (const auto via = m_request.headerValues("via"); !via.isEmpty())
            ack.addHeader("Via", via.first());
        for (const auto& route : m_request.headerValues("route"))
            ack.addHeader("Route", route);
        ack.addHeader("Max-Forwards", "70");
        ack.addHeader("From", m_request.header("from").value_or(QByteArray()));
        // To comes from the response, since that one carries the far side's tag; the other headers
        // repeat the request.
        ack.addHeader("To", response.header("to").value_or(QByteArray()));
        ack.addHeader("Call-ID", m_request.callId());
        ack.addHeader("CSeq", QByteArray::number(m_request.cseq() ? m_request.cseq()->number : 1) + " ACK");
        m_layer->send(ack);
    }
    // The state changes before the signal, so a slot that closes the transport cannot make
    // failLocally deliver a second final response.
    m_state = SipTransactionState::Completed;
    m_timer.stop();
    Q_EMIT responseReceived(response);
    terminate();
}

// Ends the transaction with a response made here, which is never sent. It takes the request's own
// headers, so To has a tag only if the request had one. Callers can treat it like an answer from
// the network.
void SipClientTransaction::failLocally(int code, const QByteArray& reason)
{
    if (m_state == SipTransactionState::Terminated || m_state == SipTransactionState::Completed)
        return;
    SipMessage response = SipMessage::response(code, reason);
    for (const auto& name : {"via", "from", "to", "call-id", "cseq"})
        if (const auto v = m_request.header(name))
            response.addHeader(QByteArray(name), *v);
    m_state = SipTransactionState::Completed;
    m_timer.stop();
    Q_EMIT responseReceived(response);
    terminate();
}

void SipClientTransaction::terminate()
{
    if (m_state == SipTransactionState::Terminated)
        return;
    m_state = SipTransactionState::Terminated;
    m_timer.stop();
    Q_EMIT terminated();
    m_layer->forget(this);
}

// --- server

SipServerTransaction::SipServerTransaction(SipTransactionLayer* layer, SipMessage request, QByteArray key)
    : QObject(layer)
    , m_layer(layer)
    , m_request(std::move(request))
    , m_key(std::move(key))
    , m_kind(m_request.method == "INVITE" ? SipTransactionKind::ServerInvite : SipTransactionKind::ServerNonInvite)
    , m_state(m_kind == SipTransactionKind::ServerInvite ? SipTransactionState::Proceeding : SipTransactionState::Trying)
{
    // The timer is only set up here; respond starts it when a refused INVITE has to wait for its
    // ACK.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { terminate(); });
}

SipMessage SipServerTransaction::makeResponse(int code, const QByteArray& reason, const QByteArray& toTag) const
{
    SipMessage r = SipMessage::response(code, reason);
    // Walking the list in order keeps every Via line in its place, which the response needs to
    // find its way back.
    for (const auto& h : m_request.headers) {
        const QByteArray n = canonicalHeaderName(h.name);
        // Record-Route is copied for 101 to 299 only, the responses that can set up a dialog.
        if (n == "via" || n == "from" || n == "call-id" || n == "cseq")
            r.headers.append(h);
        else if (n == "record-route" && code > 100 && code < 300)
            r.headers.append(h);
    }
    // A request without To (it gets a 400) gets none back either.
    if (const auto requestTo = m_request.header("to")) {
        QByteArray to = *requestTo;
        const auto parsedTo = SipNameAddr::parse(to);
        // A 100 never gets a tag, and a tag already in To is kept: it names the dialog the request
        // belongs to.
        if (parsedTo && !parsedTo->tag() && code > 100 && !toTag.isEmpty())
            to += ";tag=" + toTag;
        r.addHeader("To", to);
    }
    return r;
}

// Sends a response and moves the state on. Any number of 1xx may precede one final response; after
// that it returns false without sending. Otherwise the result tells whether the message went out,
// and the state advances either way.
bool SipServerTransaction::respond(const SipMessage& response)
{
    if (m_state == SipTransactionState::Terminated || m_state == SipTransactionState::Completed
        || m_state == SipTransactionState::Confirmed)
        return false;
    m_lastResponse = response;
    const bool sent = m_layer->send(response);
    const int code = response.statusCode;
    if (code < 200) {
        m_state = SipTransactionState::Proceeding;
    } else if (m_kind == SipTransactionKind::ServerInvite && code >= 300) {
        // Wait for the ACK (timer H); it confirms and ends the transaction.
        m_state = SipTransactionState::Completed;
        m_timer.start(Timing::of(Delay::SipTransactionTimeout));
    } else {
        // A 2xx to an INVITE also ends here. Its ACK then finds no transaction and is passed on as
        // ackReceived.
        terminate();
    }
    return sent;
}

void SipServerTransaction::receiveRetransmission(const SipMessage& request)
{
    if (request.method == "ACK") {
        // An ACK counts only while a refused INVITE waits for it; in other states it is ignored.
        if (m_state == SipTransactionState::Completed) {
            m_state = SipTransactionState::Confirmed;
            terminate();
        }
        return;
    }
    // A repeated request gets the last response again and is not announced twice. Before the first
    // response it is simply absorbed.
    if (m_lastResponse)
        m_layer->send(*m_lastResponse);
}

void SipServerTransaction::terminate()
{
    if (m_state == SipTransactionState::Terminated)
        return;
    m_state = SipTransactionState::Terminated;
    m_timer.stop();
    Q_EMIT terminated();
    m_layer->forget(this);
}

// --- layer

SipTransactionLayer::SipTransactionLayer(SendFunction send, QObject* parent)
    : QObject(parent)
    , m_send(std::move(send))
{
}

SipTransactionLayer::~SipTransactionLayer()
{
    // Children go with the layer; make sure none calls back into a half-destroyed layer.
    for (auto* t : std::as_const(m_clients))
        t->disconnect();
    // The QObject base deletes the transactions after the layer's own tables are gone, so no
    // signal may reach a listener by then.
    for (auto* t : std::as_const(m_servers))
        t->disconnect();
}

SipClientTransaction* SipTransactionLayer::sendRequest(const SipMessage& request)
{
    const auto via = request.topVia();
    const QByteArray branch = via ? via->branch() : QByteArray();
    auto* t = new SipClientTransaction(this, request, branch);
    // Entered before sending, so that a response can be matched as soon as it arrives.
    m_clients.insert(clientKey(branch, request.method), t);
    // With `t` as context, the delayed call is dropped if the transaction is deleted first.
    if (!m_send(request)) {
        // Report the failure once the caller has connected to the transaction.
        QTimer::singleShot(0, t, [t] { t->failLocally(503, "Service Unavailable"); });
    }
    return t;
}

void SipTransactionLayer::receive(const SipMessage& message)
{
    const auto via = message.topVia();
    const QByteArray branch = via ? via->branch() : QByteArray();
    if (message.isResponse()) {
        const auto cseq = message.cseq();
        // Without a CSeq the method is unknown and no key can be built, so the response is dropped
        // silently.
        if (!cseq)
            return;
        if (auto* t = m_clients.value(clientKey(branch, cseq->method)))
            t->receive(message);
        else
            Q_EMIT strayResponse(message);
        return;
    }
    // Requests: RFC 3261 branches match on branch, sent-by and method; older ones would
    // need the full rule, which a WebSocket peer of ours never sends.
    const QByteArray sentBy = via ? via->host + ':' + QByteArray::number(via->port) : QByteArray();
    // The ACK for a refused INVITE has the INVITE's branch, so mapping its method gives the same
    // key, in the form "branch|host:port|INVITE".
    const QByteArray method = message.method == "ACK" ? QByteArray("INVITE") : message.method;
    const QByteArray key = branch + '|' + sentBy + '|' + method;
    if (auto* t = m_servers.value(key)) {
        t->receiveRetransmission(message);
        return;
    }
    // An ACK is never answered, so it must not open a server transaction.
    if (message.method == "ACK") {
        Q_EMIT ackReceived(message);
        return;
    }
    auto* t = new SipServerTransaction(this, message, key);
    // The entry must exist before the signal: a slot may answer at once, and forget would then
    // remove nothing and leave a pointer to a deleted object behind.
    m_servers.insert(key, t);
    // The 100 goes first, because respond refuses it once a slot has sent a final response.
    if (t->kind() == SipTransactionKind::ServerInvite)
        t->respond(t->makeResponse(100, "Trying"));
    Q_EMIT newRequest(t);
}

void SipTransactionLayer::transportClosed()
{
    // The loop runs over a copy since each failure removes its entry from m_clients. Requests
    // started by slots meanwhile are not in it, and server transactions are left as they are.
    const auto clients = m_clients.values();
    for (auto* t : clients)
        t->failLocally(503, "Service Unavailable");
}

void SipTransactionLayer::forget(SipClientTransaction* t)
{
    // A client transaction does not store its key, so it is looked up by value, which scans the
    // table.
    m_clients.remove(m_clients.key(t));
    t->deleteLater();
}

void SipTransactionLayer::forget(SipServerTransaction* t)
{
    m_servers.remove(t->m_key);
    // Deletion is deferred because terminate, and often respond, is still running on this object.
    t->deleteLater();
}

} // namespace quorvex::sip
