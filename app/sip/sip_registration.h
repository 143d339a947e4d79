#pragma once

#include "sip/sip_digest.h"
#include "sip/sip_message.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quorvex::sip {

class SipClientTransaction;
class SipTransactionLayer;

// Who registers, where, and how requests leave this agent.
struct SipRegistrationIdentity {
    SipUri registrar;          // "sip:<domain>"
    SipUri aor;                // "sip:<extension>@<domain>"
    QByteArray displayName;
    QByteArray authUser;
    QByteArray password;       // never logged
    QByteArray userAgent;
    QByteArray contact;        // our Contact name-addr
    QByteArray viaTransport;   // "WSS" or "WS"
    QByteArray viaHost;
};

// Keeps one REGISTER binding (RFC 3261 section 10) with digest authentication:
// challenges answered once per request, a stale nonce retried once, credentials from an
// earlier challenge (a refresh) sent again once for a new one, refresh before expiry,
// unregister of our own contact. UI thread.
class SipRegistrator : public QObject {
    Q_OBJECT
public:
    SipRegistrator(SipTransactionLayer* layer, SipRegistrationIdentity identity, QObject* parent = nullptr);

    void registerNow(int expires);
    // Removes our binding; `unregisterFinished` follows the registrar's answer.
    void unregister();
    // The transport went away: the binding is no longer ours to refresh.
    void transportLost();
    bool isRegistered() const { return m_registered; }
    bool isBusy() const { return m_pending != nullptr; }
    // The delay of the refresh in wait; nothing when none is.
    std::optional<std::chrono::milliseconds> pendingRefresh() const;

Q_SIGNALS:
    void registered();
    void registrationFailed(int statusCode, const QString& cause);
    void unregistered(int statusCode, const QString& cause);
    void unregisterFinished();

private:
    // `keptChallenge`: the credentials answer an earlier request's challenge.
    void send(std::optional<QByteArray> authorizationHeader, std::optional<QByteArray> authorization,
              bool keptChallenge = false);
    // Answers the challenge kept from an earlier request, or sends without credentials.
    void sendWithKeptChallenge();
    void handleResponse(const SipMessage& response);
    void finish(bool success, const SipMessage& response);

    SipTransactionLayer* m_layer;
    SipRegistrationIdentity m_id;
    QByteArray m_callId;
    QByteArray m_fromTag;
    quint32 m_cseq = 0;
    int m_expires = 0;          // asked for by the request in flight
    bool m_registered = false;
    bool m_unregistering = false;
    bool m_lastHadCredentials = false;
    bool m_lastUsedKeptChallenge = false;  // its credentials answered an earlier request's challenge
    bool m_staleRetried = false;
    std::optional<SipDigestChallenge> m_challenge;
    QByteArray m_challengeHeader;  // "Authorization" or "Proxy-Authorization"
    quint32 m_nonceCount = 0;
    SipClientTransaction* m_pending = nullptr;
    QTimer m_refreshTimer;
};

} // namespace quorvex::sip
