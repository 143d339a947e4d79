/*
 * Runs REGISTER requests one after another and keeps the binding alive with a timer. A request
 * starts in registerNow or unregister, goes out through send, and its final response is either
 * answered with a new request (a challenge, a longer expiry) or closed by finish, which emits the
 * signals and starts the next refresh. The last challenge is kept between requests, so a refresh
 * can carry credentials at once. m_pending names the one transaction whose responses still count.
 */
#include "sip/sip_registration.h"

#include "config/timing.h"
#include "sip/sip_transaction.h"

#include <algorithm>
#include <climits>
#include <chrono>

namespace quorvex::sip {

namespace {

constexpr std::chrono::milliseconds kLongestRefresh = std::chrono::hours(24);

} // namespace

// The Call-ID and From tag are drawn once and used in each REGISTER of this object, so that the
// registrar sees refreshes and removal as one sequence ordered by CSeq.
SipRegistrator::SipRegistrator(SipTransactionLayer* layer, SipRegistrationIdentity identity, QObject* parent)
    : QObject(parent)
    , m_layer(layer)
    , m_id(std::move(identity))
    , m_callId(randomToken(22))
    , m_fromTag(randomToken(10))
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_registered && !m_unregistering)
            registerNow(m_expires);
    });
}

void SipRegistrator::registerNow(int expires)
{
    // Registering again overrides an unregister still in flight: send replaces m_pending, so the
    // older answer is ignored.
    m_unregistering = false;
    m_expires = expires;
    m_refreshTimer.stop();
    // Each new request may again retry one stale nonce; the retries inside handleResponse must not
    // pass through here for a challenge, or that limit would be lost.
    m_staleRetried = false;
    sendWithKeptChallenge();
}

void SipRegistrator::sendWithKeptChallenge()
{
    if (m_challenge) {
        // Answer the last challenge at once; a stale or replaced nonce is retried below.
        const auto auth = buildDigestAuthorization(*m_challenge, {m_id.authUser, m_id.password}, "REGISTER",
                                                   m_id.registrar.toString(), randomToken(16), ++m_nonceCount);
        // If no authorization could be built, `auth` is empty and the request goes out without
        // credentials, which send records in m_lastHadCredentials.
        send(m_challengeHeader, auth, true);
        return;
    }
    send(std::nullopt, std::nullopt);
}

void SipRegistrator::unregister()
{
    m_refreshTimer.stop();
    m_unregistering = true;
    // An expiry of 0 in Contact and Expires is what asks the registrar to remove the binding.
    m_expires = 0;
    m_staleRetried = false;
    sendWithKeptChallenge();
}

std::optional<std::chrono::milliseconds> SipRegistrator::pendingRefresh() const
{
    if (!m_refreshTimer.isActive())
        return std::nullopt;
    // This is the whole delay the timer was started with, not the time that remains.
    return std::chrono::milliseconds(m_refreshTimer.interval());
}

void SipRegistrator::transportLost()
{
    m_refreshTimer.stop();
    m_registered = false;
    // A late or local response to the abandoned request no longer matches m_pending and is
    // dropped, so no signal follows from it.
    m_pending = nullptr;
}

void SipRegistrator::send(std::optional<QByteArray> authorizationHeader, std::optional<QByteArray> authorization,
                          bool keptChallenge)
{
    SipMessage r = SipMessage::request("REGISTER", m_id.registrar);
    r.addHeader("Via", "SIP/2.0/" + m_id.viaTransport + ' ' + m_id.viaHost + ";branch=" + newBranch());
    r.addHeader("Max-Forwards", "70");
    SipNameAddr to{m_id.displayName, m_id.aor, {}};
    r.addHeader("To", to.toString());
    r.addHeader("From", to.toString() + ";tag=" + m_fromTag);
    r.addHeader("Call-ID", m_callId);
    // The number rises for each attempt, the authenticated repeat included, because a registrar
    // ignores or refuses a REGISTER whose CSeq is not higher within the same Call-ID.
    r.addHeader("CSeq", QByteArray::number(++m_cseq) + " REGISTER");
    r.addHeader("Contact", m_id.contact + ";expires=" + QByteArray::number(m_expires));
    r.addHeader("Expires", QByteArray::number(m_expires));
    r.addHeader("Allow", "INVITE,ACK,CANCEL,BYE,OPTIONS,INFO,REFER,NOTIFY,UPDATE");
    r.addHeader("User-Agent", m_id.userAgent);
    // These two flags describe the request now leaving; handleResponse reads them to tell a first
    // challenge from refused credentials.
    m_lastHadCredentials = authorization.has_value();
    m_lastUsedKeptChallenge = keptChallenge && authorization.has_value();
    if (authorizationHeader && authorization)
        r.addHeader(*authorizationHeader, *authorization);
    auto* t = m_layer->sendRequest(r);
    m_pending = t;
    connect(t, &SipClientTransaction::responseReceived, this, [this, t](const SipMessage& response) {
        if (m_pending != t)
            return;  // an older attempt
        handleResponse(response);
    });
}

void SipRegistrator::handleResponse(const SipMessage& response)
{
    const int code = response.statusCode;
    if (code < 200)
        return;
    m_pending = nullptr;
    if (code == 401 || code == 407) {
        const QByteArray challengeName = code == 401 ? "www-authenticate" : "proxy-authenticate";
        std::optional<SipDigestChallenge> challenge;
        // The first challenge that parses is used; the others are not looked at.
        for (const auto& v : response.headerValues(challengeName))
            if ((challenge = SipDigestChallenge::parse(v)))
                break;
        bool retry = false;
        if (challenge) {
            // Each retry is bounded: a stale nonce by m_staleRetried, a first challenge because
            // the repeat carries credentials, and a new nonce because the repeat is sent with
            // keptChallenge false. A second 401 to fresh credentials therefore ends in finish.
            if (challenge->stale && m_lastHadCredentials && !m_staleRetried) {
                m_staleRetried = true;
                retry = true;
            } else if (!m_lastHadCredentials) {
                retry = true;
            } else if (m_lastUsedKeptChallenge && m_challenge && challenge->nonce != m_challenge->nonce) {
                // Credentials made for an earlier challenge, met by a new nonce: a registrar
                // that restarted knows none of its old nonces (RFC 7616 section 3.3). The
                // answer to this one is what tells whether the credentials are refused.
                retry = true;
            }
        }
        if (retry) {
            m_challenge = challenge;
            m_challengeHeader = code == 401 ? "Authorization" : "Proxy-Authorization";
            // The count belongs to one nonce. A new challenge is first answered with 1, and later
            // requests that keep it use 2, 3 and so on, since a server may refuse a repeated count
            // as a replay.
            m_nonceCount = 0;
            // The digest covers the method and URI, so both must equal those that send puts in the
            // start line.
            const auto auth = buildDigestAuthorization(*m_challenge, {m_id.authUser, m_id.password}, "REGISTER",
                                                       m_id.registrar.toString(), randomToken(16), ++m_nonceCount);
            if (auth) {
                send(m_challengeHeader, auth);
                return;
            }
        }
        // Credentials the registrar refused are not sent again unasked.
        m_challenge.reset();
        finish(false, response);
        return;
    }
    if (code == 423 && !m_unregistering) {
        const int minExpires = response.header("min-expires").value_or(QByteArray()).toInt();
        // Asking for 60 and getting Min-Expires 300 registers again with 300. If that meets 423
        // with 300 once more, 300 > 300 fails and the registration ends as failed, so there is no
        // loop. A missing or unreadable header gives 0 and fails likewise.
        if (minExpires > m_expires) {
            m_expires = minExpires;
            registerNow(minExpires);
            return;
        }
    }
    finish(code >= 200 && code < 300, response);
}

void SipRegistrator::finish(bool success, const SipMessage& response)
{
    const QString cause = QString::fromUtf8(response.reasonPhrase);
    // Whatever the final answer, an unregister leaves us unregistered. The flags are settled
    // before the signals, so a slot sees the new state.
    if (m_unregistering) {
        m_unregistering = false;
        const bool wasRegistered = m_registered;
        m_registered = false;
        Q_EMIT unregisterFinished();
        if (wasRegistered)
            Q_EMIT unregistered(response.statusCode, cause);
        return;
    }
    if (!success) {
        m_registered = false;
        Q_EMIT registrationFailed(response.statusCode, cause);
        return;
    }
    // The granted expiry: our Contact's parameter, else Expires, else what we asked for.
    qint64 granted = response.header("expires").value_or(QByteArray()).toLongLong();
    const auto ours = SipNameAddr::parse(m_id.contact);
    for (const auto& c : response.contacts()) {
        // The registrar may list other devices' contacts for the same address; only one with our
        // user and host may set the expiry. Port and parameters are not compared.
        if (ours && c.uri.user == ours->uri.user && c.uri.host.compare(ours->uri.host, Qt::CaseInsensitive) == 0)
            if (const auto e = paramValue(c.params, "expires"))
                granted = e->toLongLong();
    }
    if (granted <= 0)
        granted = m_expires;
    m_registered = true;
    // Refresh ahead of expiry, leaving room for a challenge round, and at least daily: a
    // timer holds no more than ~24.8 days, and a registrar may grant years.
    const auto refresh = std::min(std::chrono::milliseconds(std::min(granted, qint64(INT_MAX)) * 900), kLongestRefresh);
    // Seconds times 900 is 90 % of the expiry in milliseconds: 600 s granted gives 540000 ms, or 9
    // minutes. From 96000 s upwards the 24-hour limit applies. Clamping to INT_MAX first keeps the
    // product within 64 bits.
    m_refreshTimer.start(Timing::scaled(refresh));
    Q_EMIT registered();
}

} // namespace quorvex::sip
