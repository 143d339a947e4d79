#pragma once

#include "sip/sip_message.h"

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
// Its reason phrase ("Ringing"); empty when unreadable.
QByteArray sipfragReason(const QByteArray& body);

// Our blind transfer inside one call's dialog (RFC 3515): the REFER, its implicit
// "refer" subscription, and the NOTIFYs whose message/sipfrag bodies report the progress
// of the call the far side makes. A REFER from the far side is not followed (the call
// refuses it). Owned by the call; UI thread.
class SipRefer : public QObject {
    Q_OBJECT
public:
    // What the call lends: the To tag of its answers, and its in-dialog requests
    // (nothing once the call has ended).
    struct Dialog {
        SipTransactionLayer* layer = nullptr;
        QByteArray localTag;
        std::function<std::optional<SipMessage>(const QByteArray& method)> newRequest;
    };

    SipRefer(Dialog dialog, QObject* parent);

    // Asks the far side to call `target`, naming `referrer` in Referred-By.
    void refer(const SipUri& target, const SipUri& referrer);
    // A NOTIFY of the dialog, answered here (489 unless its event is "refer").
    void receiveNotify(SipServerTransaction* transaction);

Q_SIGNALS:
    // A refusal of the REFER, or the status line of a NOTIFY's sipfrag.
    void progress(int statusCode);
    // The far side reached the target; our part of the call is over.
    void transferred();
    // The transfer did not happen: the far side refused the REFER (`refused`), or its
    // NOTIFY reported that the call to the target failed. The call goes on.
    void failed(int statusCode, const QByteArray& reasonPhrase, bool refused);

private:
    Dialog m_dialog;
    bool m_pending = false;  // our REFER runs
};

} // namespace quorvex::sip
