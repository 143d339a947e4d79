#pragma once

#include "sip/sip_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace quorvex::sip {

// RFC 3261 section 17 transactions over a reliable transport: nothing is retransmitted,
// and the timers that only absorb retransmissions (D, I, J, K) are zero. Timers B and
// F (client) and H (server INVITE waiting for its ACK) use the SIP transaction time-out.
enum class SipTransactionKind { ClientInvite, ClientNonInvite, ServerInvite, ServerNonInvite };
enum class SipTransactionState { Calling, Trying, Proceeding, Completed, Confirmed, Terminated };

class SipTransactionLayer;

// Sends one request and hands back its responses; UI thread.
class SipClientTransaction : public QObject {
    Q_OBJECT
public:
    SipTransactionKind kind() const { return m_kind; }
    SipTransactionState state() const { return m_state; }
    const SipMessage& request() const { return m_request; }
    QByteArray branch() const { return m_branch; }

Q_SIGNALS:
    // Provisional and final responses; a time-out arrives as a local 408, a lost
    // transport as a local 503.
    void responseReceived(const quorvex::sip::SipMessage& response);
    void terminated();

private:
    friend class SipTransactionLayer;
    SipClientTransaction(SipTransactionLayer* layer, SipMessage request, QByteArray branch);
    void receive(const SipMessage& response);
    void failLocally(int code, const QByteArray& reason);
    void terminate();

    SipTransactionLayer* m_layer;
    SipMessage m_request;
    QByteArray m_branch;
    SipTransactionKind m_kind;
    SipTransactionState m_state;
    QTimer m_timer;
};

// Receives one request and sends its responses; UI thread.
class SipServerTransaction : public QObject {
    Q_OBJECT
public:
    SipTransactionKind kind() const { return m_kind; }
    SipTransactionState state() const { return m_state; }
    const SipMessage& request() const { return m_request; }

    // Builds a response that copies Via, From, To, Call-ID and CSeq from the request,
    // adding a To tag to a final or tagged response when the request had none.
    SipMessage makeResponse(int code, const QByteArray& reason, const QByteArray& toTag = {}) const;
    bool respond(const SipMessage& response);

Q_SIGNALS:
    void terminated();

private:
    friend class SipTransactionLayer;
    SipServerTransaction(SipTransactionLayer* layer, SipMessage request, QByteArray key);
    void receiveRetransmission(const SipMessage& request);
    void terminate();

    SipTransactionLayer* m_layer;
    SipMessage m_request;
    QByteArray m_key;
    SipTransactionKind m_kind;
    SipTransactionState m_state;
    std::optional<SipMessage> m_lastResponse;
    QTimer m_timer;
};

// Matches messages to transactions and owns them until they terminate.
class SipTransactionLayer : public QObject {
    Q_OBJECT
public:
    using SendFunction = std::function<bool(const SipMessage&)>;
    explicit SipTransactionLayer(SendFunction send, QObject* parent = nullptr);
    ~SipTransactionLayer() override;

    // The request must carry its top Via with a branch. The transaction lives until it
    // terminates; connect to it before returning to the event loop.
    SipClientTransaction* sendRequest(const SipMessage& request);
    void receive(const SipMessage& message);
    // Sends outside any transaction (the ACK for a 2xx).
    bool sendDirect(const SipMessage& message) { return m_send(message); }
    // The transport is gone: every client transaction fails with a local 503.
    void transportClosed();
    int activeCount() const { return int(m_clients.size() + m_servers.size()); }

Q_SIGNALS:
    void newRequest(quorvex::sip::SipServerTransaction* transaction);
    // An ACK for a 2xx (it belongs to the dialog, not a transaction).
    void ackReceived(const quorvex::sip::SipMessage& ack);
    // A response no transaction waits for (a retransmitted 2xx to an INVITE).
    void strayResponse(const quorvex::sip::SipMessage& response);

private:
    friend class SipClientTransaction;
    friend class SipServerTransaction;
    bool send(const SipMessage& message) { return m_send(message); }
    void forget(SipClientTransaction* t);
    void forget(SipServerTransaction* t);

    SendFunction m_send;
    QHash<QByteArray, SipClientTransaction*> m_clients;
    QHash<QByteArray, SipServerTransaction*> m_servers;
};

// A fresh RFC 3261 branch (magic cookie first).
QByteArray newBranch();

} // namespace quorvex::sip
