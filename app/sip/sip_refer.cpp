#include "sip/sip_refer.h"

#include "sip/sip_transaction.h"

namespace quorvex::sip {

int sipfragStatus(const QByteArray& body)
{
    const QList<QByteArray> parts = body.split('\n').value(0).trimmed().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("SIP/"))
        return 0;
    return parts[1].toInt();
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
        if (response.statusCode >= 300) {
            m_pending = false;
            Q_EMIT progress(response.statusCode);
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
    t->respond(t->makeResponse(200, "OK", m_dialog.localTag));
    const int status = sipfragStatus(request.body);
    if (status > 0)
        Q_EMIT progress(status);
    if (m_pending && status >= 200) {
        m_pending = false;
        if (status < 300)
            Q_EMIT transferred();
    }
}

} // namespace quorvex::sip
