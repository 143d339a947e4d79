#pragma once

#include "sip/sip_message.h"
#include "sip/sip_ua_service.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvex::sip {

class SipServerTransaction;
class SipTransactionLayer;

// The status code of a "message/sipfrag" body (RFC 3420): "SIP/2.0 180 Ringing" gives
// 180; 0 when unreadable.
int sipfragStatus(const QByteArray& body);

// Blind transfer inside one call's dialog (RFC 3515): the REFER, its implicit "refer"
// subscription, and the NOTIFYs whose message/sipfrag bodies report the progress of the
// call that follows it. As transferor it sends the REFER and reads the NOTIFYs; as
// transferee it accepts a REFER and reports on the new call. Owned by the call; UI thread.
class SipRefer : public QObject {
    Q_OBJECT
public:
    // What the call lends: the To tag and Contact of its answers, and its in-dialog
    // requests (nothing once the call has ended).
    struct Dialog {
        SipTransactionLayer* layer = nullptr;
        QByteArray localTag;
        QByteArray contact;
        std::function<std::optional<SipMessage>(const QByteArray& method)> newRequest;
    };
    // Whom the transferee is asked to call.
    struct Referral {
        SipUri target;          // Refer-To without its header parameters
        QByteArray referredBy;  // as received, for the new INVITE
    };

    SipRefer(Dialog dialog, QObject* parent);

    // Transferor: asks the far side to call `target`, naming `referrer` in Referred-By.
    void refer(const SipUri& target, const SipUri& referrer);
    // Transferor: a NOTIFY of the dialog, answered here (489 unless its event is "refer").
    void receiveNotify(SipServerTransaction* transaction);
    // Transferee: answers a REFER with 202 and a NOTIFY "100 Trying" and gives its target;
    // 400 and nothing when it names no SIP target or the call is not established.
    std::optional<Referral> receiveRefer(SipServerTransaction* transaction, bool established);
    // Transferee: an event of the call that follows the REFER, told to the transferor.
    void followedCallEvent(const SipCallEvent& event);

Q_SIGNALS:
    // Transferor: a refusal of the REFER, or the status line of a NOTIFY's sipfrag.
    void progress(int statusCode);
    // Transferor: the far side reached the target; our part of the call is over.
    void transferred();

private:
    void sendNotify(int statusCode, const QByteArray& reason, bool final);

    Dialog m_dialog;
    bool m_pending = false;    // transferor: our REFER runs
    bool m_finalSent = false;  // transferee: the subscription has ended
};

} // namespace quorvex::sip
