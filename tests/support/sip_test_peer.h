#pragma once

#include "sip/sip_dialog.h"
#include "sip/sip_message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorvex::sip {
class SipClientTransaction;
class SipRegistrator;
class SipServerTransaction;
class SipTransactionLayer;
class SipWebSocketTransport;
} // namespace quorvex::sip

namespace quorvex::testing {

// A SIP endpoint the test scripts, against a real SIP server: it registers one extension
// over WebSocket with this project's own lower SIP layers (transport, transactions,
// registration) and leaves every request and answer to the test, so a test can play a
// far end that behaves as no agent of ours does. UI thread.
class SipTestPeer : public QObject {
    Q_OBJECT
public:
    SipTestPeer(const QString& wsUrl, const QString& extension, const QString& password, const QString& domain,
                QObject* parent = nullptr);
    ~SipTestPeer() override;

    void start();
    bool isRegistered() const;
    QByteArray contact() const { return m_contact; }

    // A request outside any dialog to `target` (a SIP URI), with Via, Max-Forwards, From
    // (tagged), To, Call-ID, CSeq and our Contact.
    sip::SipMessage request(const QByteArray& method, const QByteArray& target);
    // Sends a request in its own transaction; its answers go to `responses`. A digest
    // challenge is answered once, with the next CSeq.
    void send(const sip::SipMessage& request);
    // Sends a message as it is, outside any transaction (a 2xx once more, an ACK).
    bool sendDirect(const sip::SipMessage& message);

    // Answers a received INVITE with `code` (and `sdp`), our Contact and the To tag
    // `tag`; for a 2xx, the dialog it makes.
    std::optional<sip::SipDialog> answer(sip::SipServerTransaction* invite, int code, const QString& sdp = {},
                                         const QByteArray& tag = "peer");
    // For a 2xx to an INVITE this peer sent: the dialog it makes, its ACK sent.
    std::optional<sip::SipDialog> acknowledge(const sip::SipMessage& response);
    // Sends a request inside `dialog` (Via and Contact added).
    void sendInDialog(sip::SipDialog& dialog, const QByteArray& method, const QList<sip::SipHeader>& headers = {},
                      const QByteArray& body = {});

    // Every request received, in order (ACKs of 2xx apart), with its transaction (gone
    // once answered finally); `onRequest` sees each first.
    QList<sip::SipMessage> requests;
    QList<QPointer<sip::SipServerTransaction>> transactions;
    std::function<void(sip::SipServerTransaction*)> onRequest;
    // The ACKs of 2xx answers, and every answer to what `send` and `sendInDialog` sent.
    QList<sip::SipMessage> acks;
    QList<sip::SipMessage> responses;
    // Every request sent, as it went (a challenged one again with its credentials).
    QList<sip::SipMessage> sent;

private:
    void addVia(sip::SipMessage& m) const;
    void sendChallenged(sip::SipMessage request, bool authorised);

    QString m_extension;
    QString m_password;
    QString m_domain;
    QUrl m_url;
    sip::SipWebSocketTransport* m_transport = nullptr;
    sip::SipTransactionLayer* m_layer = nullptr;
    sip::SipRegistrator* m_registrator = nullptr;
    QByteArray m_contact;
    quint32 m_cseq = 0;
};

} // namespace quorvex::testing
