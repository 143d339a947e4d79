/*
 * Turns a SIP call's media requests into work on one MediaSession and reports the streams back
 * through streamAdded. The factory builds the session options from the call's configuration and
 * gives its calls a weak link to one shared spare, a session whose offer is prepared ahead. A call
 * starts with a session of its own and swaps it for the spare at its first send-and-receive offer,
 * if the options match. Quality readings look the call's media up afresh each time. Coroutines
 * that touch members after an await check a QPointer first.
 */
#include "services/webrtc_call_media.h"

#include "media/media_factory.h"
#include "media/media_offer.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "media/media_stream.h"
#include "config/timing.h"
#include "models/json.h"
#include "sip/sip_ua_service.h"

namespace quorvex {

void prepareCallMedia() { media::MediaRuntime::prepareCertificate(); }

using media::MediaSession;
using media::MediaTrack;

// --- WebRtcCallMedia

// --- SpareCallMedia

SpareCallMedia::SpareCallMedia()
{
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &SpareCallMedia::remake);
}

SpareCallMedia::~SpareCallMedia()
{
    // The session in preparation belongs to the prepare() coroutine, not to this object, so it is
    // closed here and freed when that coroutine ends.
    if (m_preparing)
        m_preparing->close();
}

void SpareCallMedia::keep(media::MediaSessionOptions options)
{
    // A request for video leaves a spare already kept for audio calls as it is.
    if (options.video)
        return;
    // The timer also runs while a spare is being prepared or after its preparation failed. Asking
    // again with the same options therefore does not start over; the next try comes with the
    // refresh.
    if (m_options && *m_options == options && (m_ready || m_refresh.isActive()))
        return;
    m_options = std::move(options);
    remake();
}

std::unique_ptr<MediaSession> SpareCallMedia::take(const media::MediaSessionOptions& options)
{
    if (!m_options)
        return {};
    if (!(*m_options == options)) {
        // The settings changed since: the next spare follows them. Video calls are not
        // made ahead (their camera would be open all along).
        if (!options.video)
            keep(options);
        return {};
    }
    // Empty while the spare is still being prepared. The call then uses its own session, and the
    // preparation goes on for a later call.
    std::unique_ptr<MediaSession> taken = std::move(m_ready);
    if (taken) {
        // m_ready is already empty here, so remake() emits nothing and the change is signalled
        // once, below.
        remake();
        Q_EMIT readyChanged();
    }
    return taken;
}

void SpareCallMedia::release()
{
    m_options.reset();
    // Closing may come too late for a preparation that has just succeeded. One started as
    // generation 3 finds 4 here and drops its session.
    ++m_generation;
    m_refresh.stop();
    if (m_preparing)
        m_preparing->close();
    if (m_ready) {
        m_ready.reset();
        Q_EMIT readyChanged();
    }
}

void SpareCallMedia::remake()
{
    if (!m_options)
        return;
    const bool hadOne = m_ready != nullptr;
    // Emptied before the signal, so a listener that asks ready() gets nullptr and not the old
    // spare.
    m_ready.reset();
    if (hadOne)
        Q_EMIT readyChanged();
    // Starting a running timer begins its interval anew, so the time counts from the newest spare.
    m_refresh.start(Timing::of(Delay::SpareMediaRefresh));
    if (m_preparing)
        m_preparing->close();  // overtaken
    // Not awaited: it ends by itself, dropping its session when a newer one was asked for.
    // The session awaits GStreamer's start itself (never on the UI thread).
    prepare(std::make_unique<MediaSession>(*m_options), ++m_generation);
}

QCoro::Task<void> SpareCallMedia::prepare(std::unique_ptr<MediaSession> session, int generation)
{
    QPointer<SpareCallMedia> self(this);
    MediaSession* preparing = session.get();
    m_preparing = preparing;
    const bool prepared = co_await preparing->prepareOffer();
    if (!self)
        co_return;
    // A later remake() may have put its own session here during the await, and that one must stay
    // closable.
    if (m_preparing == preparing)
        m_preparing = nullptr;  // prepared or given up: no longer this one's to close
    // Leaving here frees the session with the coroutine. If the refresh starts generation 6 while
    // 5 is pending, 5 ends up here even when its offer succeeded.
    if (!prepared || generation != m_generation)
        co_return;
    m_ready = std::move(session);
    Q_EMIT readyChanged();
}

// --- WebRtcCallMedia

WebRtcCallMedia::WebRtcCallMedia(media::MediaSessionOptions options, QObject* parent,
                                 std::weak_ptr<SpareCallMedia> spare)
    : sip::CallMedia(parent)
    , m_options(options)
    , m_spare(std::move(spare))
{
    // m_options keeps its own copy, made before this move, to compare with the spare at the first
    // offer.
    adopt(new MediaSession(std::move(options)));
}

WebRtcCallMedia::~WebRtcCallMedia() = default;

// Takes ownership of `session` and deletes the one before, whose signal connection goes with it. A
// pointer got from session() before the first offer may thus be dead after it.
void WebRtcCallMedia::adopt(MediaSession* session)
{
    delete m_session;
    m_session = session;
    m_session->setParent(this);
    connect(m_session, &MediaSession::remoteTrackAdded, this, [this](MediaTrack*) { onRemoteTrack(); });
}

QCoro::Task<QString> WebRtcCallMedia::createOffer(MediaDirection direction)
{
    QPointer<WebRtcCallMedia> self(this);
    // A first offer without a hold is what the spare was made for.
    if (!m_negotiated && direction == MediaDirection::SendRecv) {
        // The link is weak, so a call does not keep the spare alive once the factory is gone; the
        // lock holds it just for the handover.
        if (const std::shared_ptr<SpareCallMedia> spare = m_spare.lock()) {
            if (std::unique_ptr<MediaSession> ready = spare->take(m_options))
                adopt(ready.release());
        }
    }
    // From here on the session stays: a later offer, such as one that ends a hold, must go on with
    // what was negotiated.
    m_negotiated = true;
    const QString offer = co_await m_session->createOffer(direction);
    if (!self)
        co_return QString();
    // An empty offer means failure: it is returned as it is and no stream is announced.
    if (!offer.isEmpty())
        announceLocal();
    co_return offer;
}

QCoro::Task<QString> WebRtcCallMedia::createAnswer(QString offer, MediaDirection wanted)
{
    QPointer<WebRtcCallMedia> self(this);
    // Set for answers too, so a call that was answered first does not swap its session when it
    // later makes an offer.
    m_negotiated = true;
    const QString answer = co_await m_session->createAnswer(offer, wanted);
    if (!self)
        co_return QString();
    if (!answer.isEmpty())
        announceLocal();
    co_return answer;
}

QCoro::Task<bool> WebRtcCallMedia::setRemoteAnswer(QString answer)
{
    const bool applied = co_await m_session->setRemoteAnswer(answer);
    co_return applied;
}

void WebRtcCallMedia::close()
{
    m_session->close();
}

bool WebRtcCallMedia::answerRefusedForNow() const { return m_session->answerRefusedForNow(); }

QString WebRtcCallMedia::lastError() const
{
    return m_session->lastError();
}

QString WebRtcCallMedia::localDescription() const
{
    return m_session->localDescription();
}

QString WebRtcCallMedia::remoteDescription() const
{
    return m_session->remoteDescription();
}

void WebRtcCallMedia::setMuted(bool muted)
{
    m_session->setMuted(muted);
}

bool WebRtcCallMedia::sendDtmf(const QString& tones)
{
    return m_session->sendDtmf(tones);
}

bool WebRtcCallMedia::setCameraEnabled(bool enabled)
{
    const media::MediaStream* local = m_session->localStream();
    const QList<MediaTrack*> cameras = local ? local->videoTracks() : QList<MediaTrack*>();
    // False tells the caller there is no camera to switch, as in an audio call or before a local
    // stream exists.
    if (cameras.isEmpty())
        return false;
    for (MediaTrack* track : cameras)
        track->setEnabled(enabled);
    return true;
}

bool WebRtcCallMedia::switchCamera()
{
    return m_session->switchCamera();
}

bool WebRtcCallMedia::selectAudioOutput(const QString& id)
{
    return m_session->selectAudioOutput(id);
}

QCoro::Task<QList<sip::CallStatsReport>> WebRtcCallMedia::getStats()
{
    const media::MediaStats stats = co_await m_session->getStats();
    QList<sip::CallStatsReport> out;
    out.reserve(stats.reports.size());
    for (const auto& r : stats.reports)
        out.append({r.id, r.type, r.values});
    co_return out;
}

void WebRtcCallMedia::announceLocal()
{
    if (m_localAnnounced)
        return;
    // Without a local stream the flag stays unset, so a later offer or answer can still announce
    // it. Once announced, later negotiations stay silent.
    const media::MediaStream* local = m_session->localStream();
    if (!local)
        return;
    m_localAnnounced = true;
    Q_EMIT streamAdded(false, !local->audioTracks().isEmpty(), !local->videoTracks().isEmpty());
}

// Runs for each remote track. With audio first, it emits audio only, then audio and video when the
// video track comes; a third track emits nothing. If video is there at the first signal, that one
// is the last.
void WebRtcCallMedia::onRemoteTrack()
{
    const media::MediaStream* remote = m_session->remoteStream();
    if (!remote)
        return;
    const bool audio = !remote->audioTracks().isEmpty();
    const bool video = !remote->videoTracks().isEmpty();
    // Once for the stream, and once more when its video shows up after the audio.
    if (m_remoteAnnounced && (m_remoteVideoAnnounced || !video))
        return;
    m_remoteAnnounced = true;
    m_remoteVideoAnnounced = video;
    Q_EMIT streamAdded(true, audio, video);
}

// --- WebRtcCallMediaFactory

WebRtcCallMediaFactory::WebRtcCallMediaFactory(std::shared_ptr<media::MediaElementFactory> elements,
                                               QStringList localAddresses, QString certificatePem)
    : m_elements(std::move(elements))
    , m_localAddresses(std::move(localAddresses))
    , m_certificatePem(std::move(certificatePem))
{
}

// Both create() and keepSpare() build their options here, which is what lets take() find a call's
// options equal to the spare's.
media::MediaSessionOptions WebRtcCallMediaFactory::optionsFor(const sip::CallMediaConfig& config) const
{
    media::MediaSessionOptions o;
    o.iceServers = config.iceServers;
    o.transportPolicy = config.iceTransportPolicy == sip::SipIceTransportPolicy::Relay
                            ? media::IceTransportPolicy::Relay
                            : media::IceTransportPolicy::All;
    o.video = config.video;
    o.preferredCodec = config.preferredCodec.isEmpty() ? QStringLiteral("auto") : config.preferredCodec;
    o.audioOutputId = config.audioOutputId;
    // Applied after the fields above, so the constraints can override them; the addresses,
    // elements and certificate are set afterwards.
    o.applyConstraints(config.mediaConstraints);
    // The constraints may ask for video even when the call's flag does not say so.
    o.video = o.video || config.video;
    o.localAddresses = m_localAddresses;
    o.factory = m_elements;
    o.certificatePem = m_certificatePem;
    return o;
}

std::unique_ptr<sip::CallMedia> WebRtcCallMediaFactory::create(const sip::CallMediaConfig& config)
{
    // The session awaits GStreamer's start when it first negotiates; making it needs none.
    media::MediaRuntime::startInBackground();
    // No parent is given, since the returned pointer owns the media.
    return std::make_unique<WebRtcCallMedia>(optionsFor(config), nullptr, m_spare);
}

void WebRtcCallMediaFactory::keepSpare(const sip::CallMediaConfig& config)
{
    m_spare->keep(optionsFor(config));
}

void WebRtcCallMediaFactory::releaseSpare()
{
    m_spare->release();
}

std::optional<QString> WebRtcCallMediaFactory::offerRefusal(const QString& offer)
{
    return media::sdp::offerRefusal(offer);
}

QList<sip::CallAudioDevice> WebRtcCallMediaFactory::audioOutputs()
{
    QList<sip::CallAudioDevice> out;
    // Not before GStreamer has started: the UI thread does not wait for it.
    if (!media::MediaRuntime::isStarted()) {
        // The list is empty this time; a caller that asks again after the start gets the devices.
        media::MediaRuntime::startInBackground();
        return out;
    }
    std::shared_ptr<media::MediaElementFactory> elements = m_elements;
    // Without given elements, the real devices are listed through a factory made just for this
    // query.
    if (!elements)
        elements = std::make_shared<media::DeviceMediaFactory>();
    const auto devices = elements->devices(media::MediaDeviceInfo::Kind::AudioOutput);
    for (const auto& d : devices)
        out.append({d.id, d.label});
    return out;
}

// --- CallMediaStatsReader

CallMediaStatsReader::CallMediaStatsReader(sip::SipUaCall* call)
    : m_call(call)
{
}

sip::CallMedia* CallMediaStatsReader::media() const
{
    // The guarded pointer turns null when the call is deleted, so the readings then report no
    // media.
    return m_call ? m_call->media() : nullptr;
}

bool CallMediaStatsReader::hasPeerConnection() const
{
    return media() != nullptr;
}

QCoro::Task<std::optional<QString>> CallMediaStatsReader::localDescription()
{
    sip::CallMedia* m = media();
    if (!m)
        co_return std::nullopt;
    co_return m->localDescription();
}

QCoro::Task<std::optional<QString>> CallMediaStatsReader::remoteDescription()
{
    sip::CallMedia* m = media();
    if (!m)
        co_return std::nullopt;
    co_return m->remoteDescription();
}

QCoro::Task<std::optional<QList<MediaStatsReport>>> CallMediaStatsReader::statistics()
{
    QPointer<sip::CallMedia> m = media();
    if (!m)
        co_return std::nullopt;
    // Only the fetched reports are used after this await, neither the media nor this reader.
    const QList<sip::CallStatsReport> reports = co_await m->getStats();
    QList<MediaStatsReport> out;
    out.reserve(reports.size());
    for (const auto& r : reports) {
        MediaStatsReport report;
        report.id = r.id;
        report.type = r.type;
        report.values = json::fromVariant(QVariant(r.values));
        out.append(std::move(report));
    }
    co_return out;
}

} // namespace quorvex
