/*
 * Runs the SIP user agent as a series of sessions, each with its own transport, transaction layer,
 * registrar client and calls. Incoming messages go from the transport through onMessage() to the
 * transaction layer, which hands new requests to onRequest(); there they are answered at once or
 * given to a call. Transport, registration and call events flow back to the owner's listener until
 * the session is retired. start() validates the configuration, then reopens the running session or
 * replaces it; a retired session finishes by itself and deletes itself, so several can exist side
 * by side while one is current.
 */
#include "sip/sip_user_agent.h"

#include "config/timing.h"
#include "sip/sip_call.h"
#include "sip/sip_parser.h"
#include "sip/sip_registration.h"
#include "sip/sip_transaction.h"
#include "sip/sip_transport.h"

#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace quorvex::sip {

using namespace std::chrono_literals;

namespace {

// Sent with the answers to OPTIONS, MESSAGE and unknown methods. MESSAGE is absent because
// onRequest() refuses it with 405; the list and that method's branches have to stay in step.
const QByteArray kAllow = "INVITE,ACK,CANCEL,BYE,OPTIONS,INFO,REFER,NOTIFY,UPDATE";

} // namespace

// One start of the agent.
class SipUaSession : public QObject, public SipCallHost {
public:
    SipUaSession(SipUserAgent* owner, const SipUaConfig& config)
        : QObject(owner)
        , m_owner(owner)
        , m_config(config)
        , m_transport(new SipWebSocketTransport(this))
        , m_layer(new SipTransactionLayer([this](const SipMessage& m) { return m_transport->send(m); }, this))
    {
        // The URI must parse, as the result is dereferenced unchecked; SipUserAgent::start() has
        // tested it before a session is made.
        const SipUri aor = *SipUri::parse(config.uri.toUtf8());
        SipRegistrationIdentity id;
        // The registrar is the account's own host and port without the user part, since a REGISTER
        // is addressed to the domain and not to the user.
        id.registrar.scheme = "sip";
        id.registrar.host = aor.host;
        id.registrar.port = aor.port;
        id.aor = aor;
        id.displayName = config.displayName.toUtf8();
        id.authUser = config.authorizationUser.toUtf8();
        id.password = config.password.toUtf8();
        id.userAgent = config.userAgent.toUtf8();
        id.viaTransport = config.wssUrl.scheme() == QLatin1String("wss") ? "WSS" : "WS";
        id.viaHost = m_transport->viaHost();
        // The contact is made once per session, so registrations after a reconnect and the calls
        // all name the same one. It says ws for wss addresses too; only the Via transport tells
        // the two apart.
        id.contact = "<sip:" + randomToken(8) + '@' + m_transport->viaHost() + ";transport=ws>";
        m_registrator = new SipRegistrator(m_layer, id, this);

        // Calls get the same identity as the registrar client. The media factory is left out here
        // because it can be set or changed after the start; placeCall() and onRequest() fill it in
        // just before they make a call.
        m_callEnv.layer = m_layer;
        m_callEnv.aor = aor;
        m_callEnv.displayName = id.displayName;
        m_callEnv.authUser = id.authUser;
        m_callEnv.password = id.password;
        m_callEnv.userAgent = id.userAgent;
        m_callEnv.contact = id.contact;
        m_callEnv.viaTransport = id.viaTransport;
        m_callEnv.viaHost = id.viaHost;
        m_callEnv.dtmfMode = config.dtmfMode;
        m_callEnv.media.iceServers = config.iceServers;
        m_callEnv.media.iceTransportPolicy = config.iceTransportPolicy;
        m_callEnv.media.iceGatheringTimeoutMs = config.iceGatheringTimeoutMs;
        // SIP gives no answer to an ACK, so one that matches no call is simply dropped.
        connect(m_layer, &SipTransactionLayer::ackReceived, this, [this](const SipMessage& ack) {
            if (auto* c = findCall(ack))
                c->receiveAck(ack);
        });
        connect(m_layer, &SipTransactionLayer::strayResponse, this, [this](const SipMessage& r) { onStrayResponse(r); });

        connect(m_transport, &SipWebSocketTransport::stateChanged, this,
                [this](SipTransportState state, const SipTransportCause& cause) { onTransport(state, cause); });
        connect(m_transport, &SipWebSocketTransport::messageReceived, this,
                [this](const SipMessage& m) { onMessage(m); });
        connect(m_layer, &SipTransactionLayer::newRequest, this,
                [this](SipServerTransaction* t) { onRequest(t); });
        connect(m_registrator, &SipRegistrator::registered, this, [this] {
            report({SipUaRegistrationState::Registered, 200, {}});
        });
        connect(m_registrator, &SipRegistrator::registrationFailed, this, [this](int code, const QString& cause) {
            report({SipUaRegistrationState::RegistrationFailed, code, cause});
        });
        connect(m_registrator, &SipRegistrator::unregistered, this, [this](int code, const QString& cause) {
            report({SipUaRegistrationState::Unregistered, code, cause});
        });
    }

    void open() { m_transport->open(m_config.wssUrl); }

    // A new connection for this session, which keeps its calls and what they still have
    // to send. While calls ride on a connection that is up, it stays and only the
    // registration is renewed.
    void reopen()
    {
        const bool callsUp = std::any_of(m_calls.cbegin(), m_calls.cend(), [](const QPointer<SipCall>& c) {
            return c && !c->isEnded();
        });
        // With one live call on a working connection only a REGISTER goes out, and none if the
        // registrar client is busy. With no live call, or with the connection down, the socket is
        // replaced below.
        if (m_transport->isConnected() && callsUp) {
            if (!m_registrator->isBusy())
                m_registrator->registerNow(m_config.registerExpires);
            return;
        }
        // close() comes first because open() alone drops the old socket without a report. Through
        // close(), a connection still up or under way is reported as Disconnected, and
        // onTransport() tells the registrar client, the calls and the transaction layer about the
        // loss before the new attempt starts.
        m_transport->close();
        m_transport->open(m_config.wssUrl);
    }

    // Leaves the agent: unregister when registered, then close and go.
    void retire()
    {
        // Set before anything else, so that events caused by the steps below no longer reach the
        // listener.
        m_retired = true;
        // Calls end with the session; nobody hears about it any more.
        const auto calls = m_calls;
        // The loop runs over a copy because callDone() removes entries from m_calls.
        for (const auto& c : calls)
            if (c)
                c->abandon();
        if (m_registrator->isRegistered() && m_transport->isConnected()) {
            // Connected before unregister() is called, so a finish reported from within that call
            // is not missed.
            connect(m_registrator, &SipRegistrator::unregisterFinished, this, [this] { closeAndDelete(); });
            m_registrator->unregister();
            // A registrar that never answers does not keep the socket open.
            QTimer::singleShot(Timing::scaled(std::chrono::milliseconds(2s)), this, [this] { closeAndDelete(); });
            return;
        }
        closeAndDelete();
    }

    bool isRegistered() const { return m_registrator->isRegistered(); }

    // The caller has already checked that the transport is connected and a media factory is set.
    SipCall* placeCall(const SipUri& target, const SipCallOptions& options)
    {
        m_callEnv.mediaFactory = m_owner->m_mediaFactory;
        auto* call = new SipCall(this, m_callEnv, target, options, this);
        // The call is listed before it starts, so that events raised inside start() find it in
        // place. Should it end in there, callDone() takes it off the list but deletes it only
        // later, so the returned pointer is still good when this returns.
        m_calls.append(call);
        call->start();
        return call;
    }

    // SipCallHost
    void callEvent(SipCall* call, const SipCallEvent& event) override
    {
        if (!m_retired && m_owner->m_listener)
            m_owner->m_listener->callStateChanged(call, event);
    }
    void callReinvite(SipReinviteEvent& event) override
    {
        if (!m_retired && m_owner->m_listener)
            m_owner->m_listener->onNewReinvite(event);
    }
    bool isConnected() const override { return m_transport->isConnected(); }
    void callDone(SipCall* call) override
    {
        m_calls.removeAll(call);
        // Deletion waits for the event loop, as the call may still be running the code that led
        // here.
        call->deleteLater();
    }

private:
    SipCall* findCall(const SipMessage& m) const
    {
        for (const auto& c : m_calls)
            if (c && c->matches(m))
                return c;
        return nullptr;
    }

    // Can be reached twice, by the end of the unregistration and by the timer in retire();
    // m_closing lets only the first one through.
    void closeAndDelete()
    {
        if (m_closing)
            return;
        m_closing = true;
        m_transport->close();
        deleteLater();
    }

    void report(const SipUaRegistrationEvent& e)
    {
        if (!m_retired && m_owner->m_listener)
            m_owner->m_listener->registrationStateChanged(e);
    }

    void onTransport(SipTransportState state, const SipTransportCause& cause)
    {
        // This part runs for a retired session too, since its registrar client, calls and
        // transactions must still learn that the connection is gone. They are told before the
        // listener is.
        if (state == SipTransportState::Disconnected) {
            m_registrator->transportLost();
            const auto calls = m_calls;
            for (const auto& c : calls)
                if (c)
                    c->transportLost();
            m_layer->transportClosed();
        }
        // The listener has to be set before the connection comes up: registering and restoring the
        // calls also come after this test.
        if (m_retired || !m_owner->m_listener)
            return;
        SipUaTransportEvent e;
        e.code = cause.code;
        e.reason = cause.reason;
        switch (state) {
        case SipTransportState::Connecting: e.state = SipUaTransportState::Connecting; break;
        case SipTransportState::Connected: e.state = SipUaTransportState::Connected; break;
        case SipTransportState::Disconnected: e.state = SipUaTransportState::Disconnected; break;
        }
        m_owner->m_listener->transportStateChanged(e);
        // m_retired is tested again because the listener may have stopped or restarted the agent
        // during the call above.
        if (state != SipTransportState::Connected || m_retired)
            return;
        // Runs on each new connection, not just the first, so a reopened session registers again.
        if (m_config.registerAtStart)
            m_registrator->registerNow(m_config.registerExpires);
        const auto calls = m_calls;
        for (const auto& c : calls)
            if (c)
                c->transportRestored();
    }

    void onMessage(const SipMessage& m)
    {
        // A bad response can only be dropped. Requests are checked in onRequest() instead, where a
        // server transaction exists to carry the error answer.
        if (m.isResponse()) {
            if (const auto problem = SipParser::check(m)) {
                qCDebug(lcSip) << "dropped SIP response:" << problem->reasonPhrase;
                return;
            }
        }
        m_layer->receive(m);
    }

    // A 2xx to an INVITE whose transaction is over goes to the call that sent the INVITE;
    // one that no call of ours sent is dropped.
    void onStrayResponse(const SipMessage& r)
    {
        const auto cseq = r.cseq();
        // The first 2xx ends an INVITE client transaction, so repeats and answers from other forks
        // arrive here. A 200 with CSeq method INVITE goes on; a 180, a 486 or a 200 to a BYE stops
        // here.
        if (!cseq || cseq->method != "INVITE" || r.statusCode < 200 || r.statusCode >= 300)
            return;
        for (const auto& c : std::as_const(m_calls))
            if (c && c->receiveStrayAnswer(r))
                return;
        qCDebug(lcSip) << "dropped a 2xx to an INVITE that is not ours";
    }

    void onRequest(SipServerTransaction* t)
    {
        const QByteArray method = t->request().method;
        const QByteArray tag = randomToken(10);
        if (const auto problem = SipParser::check(t->request())) {
            auto r = t->makeResponse(problem->statusCode, problem->reasonPhrase, tag);
            // In SIP a 420 names the extensions it refuses in Unsupported, and a 415 lists the
            // types it takes in Accept, so the sender can try again without guessing.
            if (!problem->unsupported.isEmpty())
                r.addHeader("Unsupported", problem->unsupported.join(", "));
            if (!problem->accept.isEmpty())
                r.addHeader("Accept", problem->accept);
            t->respond(r);
            return;
        }
        // OPTIONS and MESSAGE are handled ahead of the dialog test, so they are answered here even
        // when they carry a To tag and never reach a call.
        if (method == "OPTIONS") {
            auto r = t->makeResponse(200, "OK", tag);
            r.addHeader("Allow", kAllow);
            r.addHeader("Accept", "application/sdp");
            r.addHeader("User-Agent", m_config.userAgent.toUtf8());
            t->respond(r);
            return;
        }
        if (method == "MESSAGE") {
            // Text messages are not taken by this agent.
            auto r = t->makeResponse(405, "Method Not Allowed", tag);
            r.addHeader("Allow", kAllow);
            t->respond(r);
            return;
        }
        const auto to = t->request().to();
        // A To tag marks a request within a dialog, such as a BYE or a re-INVITE. The CANCEL of a
        // first INVITE has none and is matched by branch further down.
        if (to && to->tag()) {
            // Inside a dialog.
            if (auto* c = findCall(t->request())) {
                c->receiveRequest(t);
                return;
            }
            t->respond(t->makeResponse(481, "Call/Transaction Does Not Exist", tag));
            return;
        }
        if (method == "CANCEL") {
            // A CANCEL carries the same top Via branch as the INVITE it cancels, which is how the
            // call is found.
            const auto via = t->request().topVia();
            for (const auto& c : std::as_const(m_calls)) {
                if (c && via && c->isInviteBranch(via->branch())) {
                    c->receiveCancel(t);
                    return;
                }
            }
            t->respond(t->makeResponse(481, "Call/Transaction Does Not Exist", tag));
            return;
        }
        // If any of these is missing, the INVITE falls through to the incomingRequest signal, and
        // to 480 when nobody is connected to it.
        if (method == "INVITE" && !m_retired && m_owner->m_mediaFactory && m_owner->m_listener) {
            m_callEnv.mediaFactory = m_owner->m_mediaFactory;
            auto* call = new SipCall(this, m_callEnv, t, this);
            m_calls.append(call);
            call->start();
            return;
        }
        if (method == "INVITE") {
            if (!m_retired && m_owner->isSignalConnected(QMetaMethod::fromSignal(&SipUserAgent::incomingRequest))) {
                // Whoever receives the signal takes over the answer; nothing more is sent from
                // here.
                Q_EMIT m_owner->incomingRequest(t);
                return;
            }
            t->respond(t->makeResponse(480, "Temporarily Unavailable", tag));
            return;
        }
        // Without a To tag these name no dialog, so a stray BYE gets 481. A method not listed,
        // such as PUBLISH, gets 501.
        static const QList<QByteArray> kDialogMethods = {"BYE", "CANCEL", "INFO", "UPDATE", "REFER", "NOTIFY", "PRACK"};
        if (kDialogMethods.contains(method)) {
            t->respond(t->makeResponse(481, "Call/Transaction Does Not Exist", tag));
            return;
        }
        auto r = t->makeResponse(501, "Not Implemented", tag);
        r.addHeader("Allow", kAllow);
        t->respond(r);
    }

    SipUserAgent* m_owner;
    SipUaConfig m_config;
    SipWebSocketTransport* m_transport;
    SipTransactionLayer* m_layer;
    SipRegistrator* m_registrator = nullptr;
    SipCallEnv m_callEnv;
    // Guarded pointers: an entry may have become null, so each loop tests it before use.
    QList<QPointer<SipCall>> m_calls;
    // Once set it stays set: the session reports nothing more and takes no new calls.
    bool m_retired = false;
    bool m_closing = false;
};

SipUserAgent::SipUserAgent(QObject* parent)
    : QObject(parent)
{
}

SipUserAgent::~SipUserAgent() = default;

std::optional<QString> SipUserAgent::start(const SipUaConfig& config)
{
    const QString scheme = config.wssUrl.scheme();
    // Everything is validated before the running session is touched, so a bad configuration leaves
    // the agent as it was.
    if (!config.wssUrl.isValid() || config.wssUrl.host().isEmpty()
        || (scheme != QLatin1String("wss") && scheme != QLatin1String("ws")))
        return QStringLiteral("Invalid WebSocket URL");
    const auto aor = SipUri::parse(config.uri.toUtf8());
    if (!aor || !aor->isSip() || aor->user.isEmpty())
        return QStringLiteral("Invalid SIP URI");
    // The comparison covers every field, so a changed password or ICE server already means a new
    // session. After stop() there is no session, and the same settings start a fresh one.
    if (m_session && config == m_config) {
        // The same account and settings: a new connection, not a new session.
        m_session->reopen();
        return std::nullopt;
    }
    if (m_session)
        retire(m_session);
    m_config = config;
    // The pointer is stored before open(), which reports Connecting at once; a listener that asks
    // isRunning() then gets true.
    m_session = new SipUaSession(this, config);
    m_session->open();
    return std::nullopt;
}

void SipUserAgent::stop()
{
    if (m_session)
        retire(m_session);
}

void SipUserAgent::retire(SipUaSession* session)
{
    // The pointer is cleared first, as the session deletes itself in its own time and must not be
    // reached through m_session any more.
    if (session == m_session)
        m_session = nullptr;
    session->retire();
}

SipCallAttempt SipUserAgent::call(const QString& target, const SipCallOptions& options)
{
    // An empty attempt, not sent and without error text, stands for the missing transport.
    if (!m_session || !m_session->isConnected())
        return {};
    QString address = target.trimmed();
    // The test ignores case, so "SIP:user@host" is kept as it is while "user@host" becomes
    // "sip:user@host".
    if (!address.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("sip:"));  // "user@host"
    const auto uri = SipUri::parse(address.toUtf8());
    if (!uri || !uri->isSip() || uri->host.isEmpty())
        return {false, QStringLiteral("Invalid SIP address: ") + target, nullptr};
    if (!m_mediaFactory)
        return {false, QStringLiteral("No media available"), nullptr};
    SipCallAttempt attempt;
    // This says that a call was made for the attempt; failures from here on arrive as call events.
    attempt.sent = true;
    attempt.call = m_session->placeCall(*uri, options);
    return attempt;
}

bool SipUserAgent::isConnected() const { return m_session && m_session->isConnected(); }
bool SipUserAgent::isRegistered() const { return m_session && m_session->isRegistered(); }
bool SipUserAgent::isRunning() const { return m_session != nullptr; }

int SipUserAgent::retiringSessions() const
{
    int n = 0;
    // A session stays a child until it is really deleted, so one that has closed and awaits
    // deletion still counts. The cast is dynamic_cast because the class has no Q_OBJECT macro,
    // which qobject_cast needs.
    for (auto* child : children())
        if (auto* s = dynamic_cast<SipUaSession*>(child); s && s != m_session)
            ++n;
    return n;
}

} // namespace quorvex::sip
