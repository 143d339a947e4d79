/*
 * Stands in for a WebRTC media session without opening a socket or device: offers and answers are
 * SDP text built on the spot, and remote descriptions are stored and searched for substrings. Each
 * negotiation step updates `local` or `remote` and its history list, and once a remote side is
 * known the streams are announced. After `close`, offers, answers and remote answers fail. The
 * factory gives ownership to its caller and keeps only weak pointers for the test.
 */
#include "support/fake_call_media.h"

#include "sip/sip_message.h"

#include <QRandomGenerator>

namespace quorvex::testing {

namespace {

// 32 random bytes, the length of a SHA-256 digest, as uppercase hex pairs joined by colons.
// Nothing is hashed, so it belongs to no certificate.
QString fingerprint()
{
    QStringList parts;
    for (int i = 0; i < 32; ++i)
        parts << QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(256), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

} // namespace

FakeCallMedia::FakeCallMedia(sip::CallMediaConfig c)
    : config(std::move(c))
    , m_sessionId(QByteArray::number(QRandomGenerator::global()->bounded(1000000, 9999999)))
{
    cameraOn = config.video;
    audioOutput = config.audioOutputId;
}

// Each call draws new ICE credentials and a new fingerprint, so two calls with the same direction
// differ; the session id stays the same for the object's life.
QString FakeCallMedia::makeSdp(MediaDirection direction) const
{
    struct Codec { QString name; int pt; QString rtpmap; };
    QList<Codec> codecs = {{QStringLiteral("opus"), 111, QStringLiteral("opus/48000/2")},
                           {QStringLiteral("g722"), 9, QStringLiteral("G722/8000")},
                           {QStringLiteral("pcmu"), 0, QStringLiteral("PCMU/8000")},
                           {QStringLiteral("pcma"), 8, QStringLiteral("PCMA/8000")}};
    const QString preferred = config.preferredCodec.toLower();
    // Moves the preferred codec to the front and keeps the others in order: `PCMU` gives the
    // payload list `0 111 9 8 101`. An unknown name changes nothing.
    std::stable_partition(codecs.begin(), codecs.end(), [&](const Codec& c) { return c.name == preferred; });
    QStringList pts;
    for (const auto& c : codecs)
        pts << QString::number(c.pt);
    pts << QStringLiteral("101");
    QStringList l;
    l << QStringLiteral("v=0") << QStringLiteral("o=- %1 %2 IN IP4 127.0.0.1").arg(QString::fromLatin1(m_sessionId)).arg(m_version)
      << QStringLiteral("s=-") << QStringLiteral("t=0 0") << QStringLiteral("a=group:BUNDLE 0")
      << QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF ") + pts.join(QLatin1Char(' ')) << QStringLiteral("c=IN IP4 127.0.0.1")
      << QStringLiteral("a=ice-ufrag:") + QString::fromLatin1(sip::randomToken(4))
      << QStringLiteral("a=ice-pwd:") + QString::fromLatin1(sip::randomToken(24))
      << QStringLiteral("a=fingerprint:sha-256 ") + fingerprint() << QStringLiteral("a=setup:actpass")
      << QStringLiteral("a=mid:0") << QStringLiteral("a=rtcp-mux");
    for (const auto& c : codecs)
        l << QStringLiteral("a=rtpmap:%1 %2").arg(c.pt).arg(c.rtpmap);
    l << QStringLiteral("a=rtpmap:101 telephone-event/48000") << QStringLiteral("a=fmtp:101 0-15")
      << QStringLiteral("a=") + directionName(direction)
      << QStringLiteral("a=candidate:1 1 UDP 2122260223 127.0.0.1 40000 typ host");
    if (config.video)
        l << QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 96") << QStringLiteral("a=mid:1") << QStringLiteral("a=rtpmap:96 VP8/90000")
          << QStringLiteral("a=") + directionName(direction);
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void FakeCallMedia::announceStreams(bool remoteSide)
{
    // The two flags let each side be announced once, however often the call renegotiates.
    if (!m_localAnnounced) {
        m_localAnnounced = true;
        Q_EMIT streamAdded(false, true, config.video);
    }
    if (remoteSide && !m_remoteAnnounced) {
        m_remoteAnnounced = true;
        // The video flag is read from `remote`, so callers store the new description before
        // calling.
        Q_EMIT streamAdded(true, true, remote.contains(QLatin1String("m=video")));
    }
}

QCoro::Task<QString> FakeCallMedia::createOffer(MediaDirection direction)
{
    if (closed || failNextOffer) {
        // The refusal is used up here, so the following offer succeeds unless the media is closed.
        failNextOffer = false;
        error = QStringLiteral("offer refused");
        co_return QString();
    }
    local = makeSdp(direction);
    // Raised after the text is built: the first description carries version 1, the next 2.
    ++m_version;
    offers << local;
    // g++ 12 moves a returned data member: return a copy.
    QString sdp = local;
    co_return sdp;
}

QCoro::Task<QString> FakeCallMedia::createAnswer(QString offer, MediaDirection wanted)
{
    if (closed || !offer.contains(QLatin1String("m=audio"))) {
        error = QStringLiteral("no audio in the offer");
        co_return QString();
    }
    const MediaDirection offered = sip::sdpAudioDirection(offer);
    remote = offer;
    remoteSdps << offer;
    // The offer states its direction from the other side's view, so it is reversed before being
    // narrowed with what our side wants.
    local = makeSdp(narrowed(wanted, reversed(offered)));
    ++m_version;
    answers << local;
    announceStreams(true);
    QString sdp = local;
    co_return sdp;
}

QCoro::Task<bool> FakeCallMedia::setRemoteAnswer(QString answer)
{
    if (closed || !answer.contains(QLatin1String("m=audio")))
        co_return false;
    remote = answer;
    remoteSdps << answer;
    announceStreams(true);
    co_return true;
}

bool FakeCallMedia::sendDtmf(const QString& tones)
{
    // False until a remote description that lists telephone-event has been applied.
    if (!remote.contains(QLatin1String("telephone-event")))
        return false;
    dtmfSent += tones;
    return true;
}

bool FakeCallMedia::setCameraEnabled(bool enabled)
{
    if (!config.video)
        return false;
    cameraOn = enabled;
    return true;
}

bool FakeCallMedia::selectAudioOutput(const QString& id)
{
    if (id.isEmpty())
        return false;
    audioOutput = id;
    return true;
}

QCoro::Task<QList<sip::CallStatsReport>> FakeCallMedia::getStats()
{
    QList<sip::CallStatsReport> none;
    co_return none;
}

std::optional<QString> FakeCallMediaFactory::offerRefusal(const QString& offer)
{
    // Same test and wording as in `createAnswer`, so an offer accepted here is not refused there
    // for lack of audio.
    if (!offer.contains(QLatin1String("m=audio")))
        return QStringLiteral("no audio in the offer");
    return std::nullopt;
}

std::unique_ptr<sip::CallMedia> FakeCallMediaFactory::create(const sip::CallMediaConfig& config)
{
    auto media = std::make_unique<FakeCallMedia>(config);
    made.append(media.get());
    return media;
}

} // namespace quorvex::testing
