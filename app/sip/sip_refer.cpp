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

std::optional<SipRefer::Referral> SipRefer::receiveRefer(SipServerTransaction* t, bool established)
{
    const SipMessage& request = t->request();
    const auto referTo = SipNameAddr::parse(request.header("refer-to").value_or(QByteArray()));
    if (!referTo || !referTo->uri.isSip() || !established) {
        t->respond(t->makeResponse(400, "Bad Request", m_dialog.localTag));
        return std::nullopt;
    }
    auto accepted = t->makeResponse(202, "Accepted", m_dialog.localTag);
    accepted.addHeader("Contact", m_dialog.contact);
    t->respond(accepted);
    m_finalSent = false;
    sendNotify(100, "Trying", false);
    Referral referral{referTo->uri, request.header("referred-by").value_or(QByteArray())};
    referral.target.headers.clear();
    return referral;
}

void SipRefer::followedCallEvent(const SipCallEvent& event)
{
    switch (event.state) {
    case SipCallState::Progress:
        if (event.statusCode > 100)
            sendNotify(event.statusCode, event.cause.toUtf8(), false);
        break;
    case SipCallState::Accepted:
        sendNotify(200, "OK", true);
        break;
    case SipCallState::Failed:
        sendNotify(event.statusCode >= 300 ? event.statusCode : 503,
                   event.cause.isEmpty() ? QByteArray("Service Unavailable") : event.cause.toUtf8(), true);
        break;
    default:
        break;
    }
}

void SipRefer::sendNotify(int statusCode, const QByteArray& reason, bool final)
{
    if (m_finalSent)
        return;
    std::optional<SipMessage> n = m_dialog.newRequest("NOTIFY");
    if (!n)
        return;
    m_finalSent = final;
    n->addHeader("Event", "refer");
    n->addHeader("Subscription-State", final ? QByteArray("terminated;reason=noresource") : QByteArray("active;expires=60"));
    n->addHeader("Content-Type", "message/sipfrag;version=2.0");
    n->body = "SIP/2.0 " + QByteArray::number(statusCode) + ' ' + reason + "\r\n";
    m_dialog.layer->sendRequest(*n);
}

} // namespace quorvex::sip
