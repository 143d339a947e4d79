/*
 * Plays one end of a call that holds the other end to its first DTLS and ICE transport. The first
 * offer and answer that succeed go through settle, which stores the other side's role, fingerprint
 * and credentials in m_theirs. From then on accepts compares each remote description with them,
 * and one that differs is noted in the shared FarSideChecks and not passed to WebRtcCallMedia.
 * strictPhone builds a phone on such media, and checksOf gives a test its refusals and the hook
 * for the next offer.
 */
#include "support/strict_far_side.h"

#include "media/media_sdp.h"

#include <utility>

namespace quorvex::testing {

using media::sdp::transportAttribute;

StrictCallMedia::StrictCallMedia(media::MediaSessionOptions options, std::shared_ptr<FarSideChecks> checks)
    : WebRtcCallMedia(std::move(options))
    , m_checks(std::move(checks))
{
}

QCoro::Task<QString> StrictCallMedia::createOffer(MediaDirection direction)
{
    QString offer = co_await WebRtcCallMedia::createOffer(direction);
    // A browser's offers leave the DTLS role open, re-offers too (it keeps its role
    // whatever the answer says, or refuses the answer).
    if (!offer.isEmpty())
        offer = media::sdp::withDtlsSetup(offer, QStringLiteral("actpass"));
    // The rewrite is emptied before it is called, so it serves one offer. When no offer could be
    // made, it stays set for the next.
    if (m_checks->nextOffer && !offer.isEmpty()) {
        const auto rewrite = std::exchange(m_checks->nextOffer, {});
        offer = rewrite(offer);
    }
    m_lastOffer = offer;
    co_return offer;
}

QCoro::Task<QString> StrictCallMedia::createAnswer(QString offer, MediaDirection wanted)
{
    // A refused offer yields an empty answer, and the base class does not see it.
    if (m_theirs && !accepts(offer, true))
        co_return QString();
    const QString answer = co_await WebRtcCallMedia::createAnswer(offer, wanted);
    if (!m_theirs && !answer.isEmpty())
        settle(offer, answer, true);
    co_return answer;
}

QCoro::Task<bool> StrictCallMedia::setRemoteAnswer(QString answer)
{
    if (m_theirs && !accepts(answer, false))
        co_return false;
    const bool applied = co_await WebRtcCallMedia::setRemoteAnswer(answer);
    // Pinned only once the answer has been applied; later answers were compared above and leave
    // m_theirs as it is.
    if (applied && !m_theirs)
        settle(answer, m_lastOffer, false);
    co_return applied;
}

void StrictCallMedia::settle(const QString& theirs, const QString& ours, bool theyOffered)
{
    Transport t;
    t.role = transportAttribute(theirs, QStringLiteral("setup"));
    // An offer with actpass names no role, so theirs follows from our answer: if we answered
    // active they are passive, otherwise active.
    if (theyOffered && t.role != QLatin1String("active") && t.role != QLatin1String("passive"))
        t.role = transportAttribute(ours, QStringLiteral("setup")) == QLatin1String("active") ? QStringLiteral("passive")
                                                                                              : QStringLiteral("active");
    t.fingerprint = transportAttribute(theirs, QStringLiteral("fingerprint"));
    t.ufrag = transportAttribute(theirs, QStringLiteral("ice-ufrag"));
    t.pwd = transportAttribute(theirs, QStringLiteral("ice-pwd"));
    m_theirs = t;
}

bool StrictCallMedia::accepts(const QString& remote, bool isOffer)
{
    const QString kind = isOffer ? QStringLiteral("re-offer") : QStringLiteral("re-answer");
    // The list is shared between calls and keeps growing, so the verdict is whether this check
    // added to it: 2 before and 2 after accepts, 2 before and 4 after refuses with two differences
    // noted.
    const int before = int(m_checks->refusals.size());
    const auto check = [&](const QString& what, const QString& was, const QString& now) {
        if (now != was)
            m_checks->refusals << QStringLiteral("%1: %2 %3 -> %4").arg(kind, what, was, now);
    };
    // An offer may leave the role open (actpass); the side keeps its role all the same.
    const QString setup = transportAttribute(remote, QStringLiteral("setup"));
    if (!(isOffer && setup == QLatin1String("actpass")))
        check(QStringLiteral("a=setup"), m_theirs->role, setup);
    check(QStringLiteral("a=fingerprint"), m_theirs->fingerprint, transportAttribute(remote, QStringLiteral("fingerprint")));
    check(QStringLiteral("a=ice-ufrag"), m_theirs->ufrag, transportAttribute(remote, QStringLiteral("ice-ufrag")));
    check(QStringLiteral("a=ice-pwd"), m_theirs->pwd, transportAttribute(remote, QStringLiteral("ice-pwd")));
    return m_checks->refusals.size() == before;
}

std::unique_ptr<sip::CallMedia> StrictCallMediaFactory::create(const sip::CallMediaConfig& config)
{
    return std::make_unique<StrictCallMedia>(optionsFor(config), checks);
}

std::unique_ptr<TestPhone> strictPhone(QString extension, double tone, double expect, QString certificate)
{
    auto sounds = std::make_shared<media::TestMediaFactory>(tone, expect);
    auto factory = std::make_shared<StrictCallMediaFactory>(sounds, QStringList{QStringLiteral("127.0.0.1")},
                                                            std::move(certificate));
    auto phone = std::make_unique<TestPhone>(std::move(extension), std::move(factory));
    // The phone and the factory share one source of sounds, so it is moved only after the factory
    // has its copy.
    phone->sounds = std::move(sounds);
    return phone;
}

FarSideChecks& checksOf(const TestPhone* phone)
{
    // The cast is unchecked: the phone's media must be a StrictCallMediaFactory.
    return *static_cast<StrictCallMediaFactory*>(phone->media.get())->checks;
}

} // namespace quorvex::testing
