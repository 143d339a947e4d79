/*
 * Sends a REFER in the dialog lent by the call and turns what comes back into signals. A refusal
 * arrives on the REFER's own transaction; after a 2xx, the first NOTIFY with a final status
 * decides. Both paths clear m_pending, so one transfer reports one outcome.
 */
#include "sip/sip_refer.h"

#include "sip/sip_transaction.h"

namespace quorvex::sip {

int sipfragStatus(const QByteArray& body)
{
    // The trim drops a trailing CR. An empty body gives a single empty part, and so 0.
    const QList<QByteArray> parts = body.split('\n').value(0).trimmed().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("SIP/"))
        return 0;
    return parts[1].toInt();
}

QByteArray sipfragReason(const QByteArray& body)
{
    if (sipfragStatus(body) == 0)
        return {};
    // "SIP/2.0 486 Busy Here": what follows the code.
    const QByteArray line = body.split('\n').value(0).trimmed();
    // In "SIP/2.0 486 Busy Here" the spaces are at 7 and 11, so the reason starts at 12.
    const qsizetype code = line.indexOf(' ');
    const qsizetype reason = line.indexOf(' ', code + 1);
    return reason < 0 ? QByteArray() : line.mid(reason + 1).trimmed();
}

SipRefer::SipRefer(Dialog dialog, QObject* parent) : QObject(parent), m_dialog(std::move(dialog)) {}

void SipRefer::refer(const SipUri& target, const SipUri& referrer)
{
    std::optional<SipMessage> r = m_dialog.newRequest("REFER");
    if (!r)
        return;
    r->addHeader("Refer-To", '<' + target.toString() + '>');
    r->addHeader("Referred-By", '<' + referrer.toString() + '>');
    m_pending = true;
    auto* t = m_dialog.layer->sendRequest(*r);
    connect(t, &SipClientTransaction::responseReceived, this, [this](const SipMessage& response) {
        // A 2xx only accepts the REFER, so m_pending stays set for the NOTIFYs. A local 408 or 503
        // also ends the transfer here.
        if (response.statusCode >= 300 && m_pending) {
            m_pending = false;
            Q_EMIT progress(response.statusCode);
            Q_EMIT failed(response.statusCode, response.reasonPhrase, true);
        }
    });
}

void SipRefer::receiveNotify(SipServerTransaction* t)
{
    const SipMessage& request = t->request();
    const QByteArray event = request.header("event").value_or(QByteArray()).split(';').first().trimmed().toLower();
    if (event != "refer") {
        t->respond(t->makeResponse(489, "Bad Event", m_dialog.localTag));
        return;
    }
    // Answering ends the transaction, but its deletion waits for the event loop, so `request` can
    // still be read below.
    t->respond(t->makeResponse(200, "OK", m_dialog.localTag));
    const int status = sipfragStatus(request.body);
    if (status > 0)
        Q_EMIT progress(status);
    // An unreadable body (status 0) or a provisional status leaves the transfer pending.
    if (m_pending && status >= 200) {
        m_pending = false;
        if (status < 300)
            Q_EMIT transferred();
        else
            Q_EMIT failed(status, sipfragReason(request.body), false);
    }
}

} // namespace quorvex::sip
