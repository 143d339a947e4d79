#include "media/media_session.h"

#include "config/once_latch.h"
#include "config/timing.h"
#include "media/media_pipeline.h"
#include "media/media_promise.h"
#include "media/media_runtime.h"

#include <QCoroSignal>

#include <atomic>

namespace quorvex::media {

namespace {

std::atomic<int> g_sessionCounter{0};

const QString kTones = QStringLiteral("0123456789*#ABCD"); // by RFC 4733 event number

QString sdpText(const GstSDPMessage* msg)
{
    GCharPtr text(gst_sdp_message_as_text(msg));
    return text ? QString::fromUtf8(text.get()) : QString();
}

DescriptionPtr parseDescription(GstWebRTCSDPType type, const QString& text)
{
    GstSDPMessage* msg = nullptr;
    if (gst_sdp_message_new_from_text(text.toUtf8().constData(), &msg) != GST_SDP_OK || !msg)
        return nullptr;
    if (gst_sdp_message_medias_len(msg) == 0) {
        gst_sdp_message_free(msg);
        return nullptr;
    }
    return DescriptionPtr(gst_webrtc_session_description_new(type, msg));
}

// The direction of the section of `kind`; a section that is not there carries nothing.
MediaDirection directionOf(const QString& sdp, const QString& kind)
{
    return sdpDirection(sdp, kind).value_or(MediaDirection::Inactive);
}

// After an await: the session was deleted, or closed (its webrtcbin released) while the
// await ran. Either way nothing more may reach the pipeline.
bool gone(const QPointer<MediaSession>& session) { return !session || session->state() == MediaSession::State::Closed; }

// What this side may do, given what it offered and what the far side answered.
MediaDirection settled(MediaDirection offered, MediaDirection answered)
{
    return narrowed(reversed(answered), offered);
}

// The SDP we send says what we want to receive: Opus in 40 ms packets (half the packets
// of 20 ms to handle) when it leads the audio section. Other codecs keep the usual 20 ms,
// which needs no word.
QString announcePacketTime(const QString& text)
{
    const QList<sdp::Format> audio = sdp::formats(text, QStringLiteral("audio"));
    if (audio.isEmpty() || audio.first().encoding != QLatin1String("OPUS"))
        return text;
    const auto opus = sdp::codecSpec(QStringLiteral("opus"));
    return sdp::withPacketTime(text, opus->packetMs);
}

} // namespace

MediaSession::MediaSession(MediaSessionOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_pipeline(std::make_unique<MediaPipeline>(m_options))
{
    const int n = ++g_sessionCounter;
    m_localStream = new MediaStream(QStringLiteral("local-%1").arg(n), true, this);
    m_remoteStream = new MediaStream(QStringLiteral("remote-%1").arg(n), false, this);
    m_toneTimer.setSingleShot(true);
    connect(&m_toneTimer, &QTimer::timeout, this, &MediaSession::sendNextTone);

    MediaPipeline* p = m_pipeline.get();
    connect(p, &MediaPipeline::errorOccurred, this, &MediaSession::fail);
    connect(p, &MediaPipeline::remoteAudioLinked, this, &MediaSession::onRemoteAudio);
    connect(p, &MediaPipeline::remoteVideoLinked, this, &MediaSession::onRemoteVideo);
    connect(p, &MediaPipeline::toneReceived, this, [this](int event) {
        Q_EMIT dtmfReceived(event < kTones.size() ? kTones.at(event) : QLatin1Char('?'));
    });
    connect(p, &MediaPipeline::connectionStateChanged, this, [this](GstWebRTCPeerConnectionState s) {
        switch (s) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
            setState(State::Connecting);
            break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
            m_transportUp = true;
            setState(State::Connected);
            break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
            setState(State::Disconnected);
            break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
            setState(State::Failed);
            break;
        default:
            break;
        }
    });
}

MediaSession::~MediaSession() { close(); }

void MediaSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_toneTimer.stop();
    m_pipeline->close();
    for (auto* stream : {m_localStream.data(), m_remoteStream.data()}) {
        if (!stream)
            continue;
        for (auto* t : stream->m_tracks)
            t->markEnded();
    }
    setState(State::Closed);
}

void MediaSession::setState(State s)
{
    if (m_state == s || (m_state == State::Closed && s != State::Closed))
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void MediaSession::fail(const QString& message)
{
    m_lastError = message;
    qCWarning(lcMedia) << "media session:" << message;
    m_pipeline->dumpGraph(QStringLiteral("media-session-error"));
    Q_EMIT errorOccurred(message);
}

bool MediaSession::isGathering() const
{
    if (!m_pipeline->webrtc())
        return false;
    int state = 0;
    g_object_get(m_pipeline->webrtc(), "ice-gathering-state", &state, nullptr);
    return state == GST_WEBRTC_ICE_GATHERING_STATE_GATHERING;
}

bool MediaSession::hasVideo() const { return m_pipeline->hasVideoSend() || m_pipeline->hasRemoteVideo(); }

QString MediaSession::audioOutput() const { return m_pipeline->audioOutput(); }

QString MediaSession::camera() const { return m_pipeline->camera(); }

QCoro::Task<bool> MediaSession::awaitRuntime()
{
    if (MediaRuntime::isStarted())
        co_return true;
    // GStreamer may still be starting on its worker thread (a first call soon after the
    // program started): waited for without holding the UI thread, and no longer once the
    // session is closed (its call is over). Told on a later turn, never inside close().
    QPointer<MediaSession> self(this);
    OnceLatchPtr startOrClose(new OnceLatch);
    OnceLatch* latch = startOrClose.get();
    MediaRuntime::whenStarted(latch, [latch](bool ok) { latch->fire(ok); });
    connect(this, &MediaSession::stateChanged, latch, [latch](State s) {
        if (s == State::Closed)
            latch->fire(false);
    }, Qt::QueuedConnection);
    connect(this, &QObject::destroyed, latch, [latch] { latch->fire(false); }, Qt::QueuedConnection);
    bool started = MediaRuntime::isStarted();
    if (!latch->hasFired()) {
        const bool fired = co_await qCoro(latch, &OnceLatch::fired);
        started = fired;
    }
    if (gone(self))
        co_return false;
    if (!started)
        m_lastError = QStringLiteral("Media engine unavailable: GStreamer could not start.");
    co_return started;
}

bool MediaSession::build()
{
    if (m_pipeline->hasPipeline())
        return true;
    if (m_closed) {
        m_lastError = QStringLiteral("media session closed");
        return false;
    }
    return m_pipeline->build();
}

bool MediaSession::addAudioSend(const sdp::CodecSpec& codec, const QList<sdp::CodecSpec>& offered,
                                const QMap<int, int>& dtmfTypes, bool forOffer)
{
    if (!m_pipeline->addAudioSend(codec, offered, dtmfTypes, forOffer))
        return false;
    m_codec = codec;
    m_micTrack = m_localStream->addTrack(MediaTrack::Kind::Audio, this);
    applyMicrophone();
    return true;
}

bool MediaSession::addVideoSend(int payloadType)
{
    if (!m_pipeline->addVideoSend(payloadType))
        return false;
    m_cameraTrack = m_localStream->addTrack(MediaTrack::Kind::Video, this);
    m_pipeline->setLocalVideoTrack(m_cameraTrack);
    return true;
}

QString MediaSession::currentLocalSdp() const
{
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(m_pipeline->webrtc(), "local-description", &desc, nullptr);
    DescriptionPtr owned(desc);
    return owned ? sdpText(owned->sdp) : QString();
}

QCoro::Task<bool> MediaSession::waitForGathering(bool hurry)
{
    QPointer<MediaSession> self(this);
    if (!m_pipeline->webrtc())
        co_return false;
    int state = 0;
    g_object_get(m_pipeline->webrtc(), "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
        co_return true;
    const auto timeout = Timing::of(Delay::IceGathering);
    // Complete or timed out, whichever comes first (a latch: the signal may fire again).
    OnceLatchPtr gathered(new OnceLatch);
    OnceLatch* latch = gathered.get();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, latch, [latch] { latch->fire(false); });
    QObject::connect(m_pipeline.get(), &MediaPipeline::iceGatheringCompleted, latch, [latch] { latch->fire(true); });
    QObject::connect(this, &QObject::destroyed, latch, [latch] { latch->fire(false); });
    // Closed (the call ended, the spare was let go): no reason to wait for the limit.
    QObject::connect(this, &MediaSession::stateChanged, latch, [latch](State s) {
        if (s == State::Closed)
            latch->fire(false);
    }, Qt::QueuedConnection);
    // Someone is waiting: once there is a host candidate, the STUN/TURN servers get a
    // short grace to add theirs, not the whole limit (a server that cannot answer would
    // hold every call back). Relay only has nothing to send without its relay candidate.
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, latch, [latch] { latch->fire(true); });
    if (hurry && m_options.transportPolicy == IceTransportPolicy::All && !m_options.iceServers.isEmpty()) {
        QObject::connect(m_pipeline.get(), &MediaPipeline::hostCandidateGathered, &grace, [&grace] {
            if (!grace.isActive())
                grace.start(Timing::of(Delay::IceServerGrace));
        });
        if (m_pipeline->hasHostCandidate())
            grace.start(Timing::of(Delay::IceServerGrace));
    }
    limit.start(timeout);
    const bool done = co_await qCoro(latch, &OnceLatch::fired);
    if (gone(self))
        co_return false;
    // Said once: where a STUN or TURN server cannot be reached, every call comes here.
    static std::atomic_bool saidGathering{false};
    if (!done && !saidGathering.exchange(true))
        qCDebug(lcMedia) << "ICE gathering still running after" << timeout.count()
                         << "ms; sending what we have (said once)";
    co_return true;
}

QString MediaSession::forWebrtcbin(const QString& text) const
{
    // webrtcbin 1.22 cannot change a transceiver's direction once negotiated, so it
    // always sees sendrecv; the real directions live in the SDP we send and receive
    // and are enforced by the send gates.
    QString out = sdp::withDirection(text, QStringLiteral("audio"), MediaDirection::SendRecv);
    if (m_pipeline->hasVideoSend())
        out = sdp::withDirection(out, QStringLiteral("video"), MediaDirection::SendRecv);
    return out;
}

QString MediaSession::withOwnStreams(const QString& text) const
{
    // webrtcbin names no SSRC in an offer made before caps reach it, nor in an answer made
    // while they are on their way. The far side's webrtcbin then gives every stream to the
    // first section: in a video call whichever stream came first took the audio's receive
    // pad, and answering a later re-offer it asked the video decoder behind that pad for
    // audio and rejected the audio.
    const QString cname = m_pipeline->cname();
    QString out = sdp::withSsrc(text, QStringLiteral("audio"), m_pipeline->audioSsrc(), cname);
    return sdp::withSsrc(out, QStringLiteral("video"), m_pipeline->videoSsrc(), cname);
}

QString MediaSession::withEstablishedRole(const QString& text, const QString& offer) const
{
    // Once the first exchange has settled who is the DTLS server, every later description
    // says so again: webrtcbin would answer each re-offer with setup:active whatever the
    // role, and a browser refuses a role switch in a running call (it ends the call).
    // An offer that asks for a role itself gets what webrtcbin answers.
    if (m_dtlsRole.isEmpty())
        return text;
    const QString asked = sdp::transportAttribute(offer, QStringLiteral("setup"));
    if (asked == QLatin1String("active") || asked == QLatin1String("passive"))
        return text;
    return sdp::withDtlsSetup(text, m_dtlsRole);
}

QCoro::Task<QString> MediaSession::createOffer(MediaDirection direction)
{
    if (!m_preparedOffer.isEmpty() && direction == MediaDirection::SendRecv && !m_closed) {
        QString prepared;
        prepared.swap(m_preparedOffer);
        m_localSdp = prepared;
        m_pipeline->play();
        co_return prepared;
    }
    m_preparedOffer.clear();
    const QString offer = co_await makeOffer(direction, true);
    co_return offer;
}

QCoro::Task<bool> MediaSession::prepareOffer()
{
    QPointer<MediaSession> self(this);
    const QString offer = co_await makeOffer(MediaDirection::SendRecv, false);
    if (!self || offer.isEmpty())
        co_return false;
    m_preparedOffer = offer;
    co_return true;
}

QCoro::Task<QString> MediaSession::makeOffer(MediaDirection direction, bool start)
{
    QPointer<MediaSession> self(this);
    const bool ready = co_await awaitRuntime();
    if (gone(self) || !ready || !build())
        co_return QString();
    // Offering not to receive is a hold: from now on the far side gets silence.
    setHolding(!receives(direction));
    if (!m_pipeline->hasAudioSend()) {
        const QList<sdp::CodecSpec> offered = sdp::offerOrder(m_options.preferredCodec);
        m_offeredDtmfTypes = {{48000, sdp::kTelephoneEvent48k}, {8000, sdp::kTelephoneEvent8k}};
        if (offered.isEmpty() || !addAudioSend(offered.first(), offered, m_offeredDtmfTypes, true))
            co_return QString();
        if (m_options.video && !addVideoSend(sdp::kVp8PayloadType))
            co_return QString();
    }

    PromiseAwaiter offerCall(this, m_pipeline.get(), "create-offer");
    const PromiseReply offered = co_await offerCall;
    if (gone(self))
        co_return QString();
    if (const QString error = offered.error(); !error.isEmpty() || !offered.reply) {
        fail(QStringLiteral("creating the offer failed: ") + error);
        co_return QString();
    }
    DescriptionPtr created = offered.description("offer");
    if (!created) {
        fail(QStringLiteral("creating the offer failed"));
        co_return QString();
    }
    // A renegotiation offers only the codec in use; telephone-event goes back in, and
    // each section names the SSRC it sends.
    DescriptionPtr local = parseDescription(
        GST_WEBRTC_SDP_TYPE_OFFER,
        withEstablishedRole(withOwnStreams(sdp::withTelephoneEvents(sdpText(created->sdp), m_offeredDtmfTypes))));
    if (!local) {
        fail(QStringLiteral("creating the offer failed"));
        co_return QString();
    }
    PromiseAwaiter setLocal(this, m_pipeline.get(), "set-local-description", local.get());
    const PromiseReply applied = co_await setLocal;
    if (gone(self))
        co_return QString();
    if (const QString error = applied.error(); !error.isEmpty()) {
        fail(QStringLiteral("applying the offer failed: ") + error);
        co_return QString();
    }
    // Gathering runs with the pipeline still in READY, so a prepared offer opens no device.
    if (start)
        m_pipeline->play();
    // A prepared offer has no one waiting on it: it takes what the servers give.
    const bool gathered = co_await waitForGathering(start);
    if (gone(self) || !gathered)
        co_return QString();
    QString text = announcePacketTime(
        sdp::withDirection(sdp::withDefaultCandidates(currentLocalSdp(), m_localSdp), QStringLiteral("audio"), direction));
    if (m_pipeline->hasVideoSend())
        text = sdp::withDirection(text, QStringLiteral("video"), direction);
    if (start)
        m_localSdp = text;
    co_return text;
}

QCoro::Task<bool> MediaSession::setRemoteAnswer(QString answer)
{
    QPointer<MediaSession> self(this);
    if (!m_pipeline->hasPipeline() || m_closed || m_localSdp.isEmpty()) {
        m_lastError = QStringLiteral("no offer to answer");
        co_return false;
    }
    DescriptionPtr desc = parseDescription(GST_WEBRTC_SDP_TYPE_ANSWER, forWebrtcbin(answer));
    if (!desc) {
        fail(QStringLiteral("the answer is not valid SDP"));
        co_return false;
    }
    if (!sdp::hasMedia(answer, QStringLiteral("audio"))) {
        fail(QStringLiteral("the answer rejects the audio"));
        co_return false;
    }
    // webrtcbin asserts (ends the program) on sections whose mids moved between
    // descriptions: an answer names the offer's sections as they were.
    if (sdp::sectionMids(answer) != sdp::sectionMids(m_localSdp)) {
        fail(QStringLiteral("the answer does not name the offer's media sections"));
        co_return false;
    }
    PromiseAwaiter setRemote(this, m_pipeline.get(), "set-remote-description", desc.get());
    const PromiseReply applied = co_await setRemote;
    if (gone(self))
        co_return false;
    if (const QString error = applied.error(); !error.isEmpty()) {
        fail(QStringLiteral("applying the answer failed: ") + error);
        co_return false;
    }
    m_remoteSdp = answer;
    afterNegotiation(true);
    co_return true;
}

QCoro::Task<QString> MediaSession::createAnswer(QString offerText, MediaDirection wanted)
{
    QPointer<MediaSession> self(this);
    m_refusedForNow = false;
    const bool ready = co_await awaitRuntime();
    if (gone(self) || !ready || !build())
        co_return QString();
    DescriptionPtr offer = parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, forWebrtcbin(offerText));
    if (!offer) {
        fail(QStringLiteral("the offer is not valid SDP"));
        co_return QString();
    }
    if (!m_localSdp.isEmpty() && !sdp::keepsSections(m_localSdp, offerText)) {
        fail(QStringLiteral("the offer renames or moves the call's media sections"));
        co_return QString();
    }
    const QString audio = QStringLiteral("audio");
    const QString video = QStringLiteral("video");
    const MediaDirection audioDirection = narrowed(reversed(directionOf(offerText, audio)), wanted);
    const MediaDirection videoDirection = narrowed(reversed(directionOf(offerText, video)), wanted);
    if (m_pipeline->hasAudioSend() && !sdp::hasMedia(offerText, audio)) {
        // The far side takes the audio away (port 0): the answer rejects it too (RFC 3264
        // section 8.2) and nothing more is sent. webrtcbin cannot remove a negotiated
        // stream and never sees this offer, so a later one that brings the audio back
        // finds it as it was.
        const QString text = withEstablishedRole(sdp::withRejected(m_localSdp, audio), offerText);
        m_remoteSdp = offerText;
        m_localSdp = text;
        m_direction = MediaDirection::Inactive;
        applySendGates(m_direction, m_videoDirection);
        co_return text;
    }
    // The codec to send: ours while the offer lists it (a renegotiation), else the preferred
    // one or the first the offer lists that we have. A re-offer may change it (a PBX
    // re-bridging the call to a PCMU leg offers that leg's codec only). None we have:
    // refused before anything is applied, so a call goes on as it was.
    std::optional<sdp::CodecSpec> codec;
    if (m_codec)
        codec = sdp::answerCodec(offerText, m_codec->name);
    if (!codec || !m_codec || codec->name != m_codec->name)
        codec = sdp::answerCodec(offerText, m_options.preferredCodec);
    if (!codec) {
        fail(QStringLiteral("the offer has no audio codec in common"));
        co_return QString();
    }
    // In packets of the length the offer asks for (a re-offer may change it alone).
    codec->packetMs = sdp::sendPacketMs(*codec, offerText);
    QMap<int, int> dtmf;
    if (const int pt = sdp::telephoneEventType(offerText, codec->clockRate); pt >= 0)
        dtmf.insert(codec->clockRate, pt);
    if (m_pipeline->hasAudioSend()
        && (!m_codec || codec->name != m_codec->name || codec->payloadType != m_codec->payloadType)) {
        const bool swapped = co_await switchCodecForAnswer(*codec);
        if (gone(self) || !swapped)
            co_return QString();
        m_codec = codec;
    } else if (m_pipeline->hasAudioSend() && codec->packetMs != m_codec->packetMs) {
        if (!m_pipeline->setAudioCodec(*codec))
            co_return QString();
        m_codec = codec;
    }
    m_offeredDtmfTypes = dtmf;
    setHolding(!receives(wanted));
    if (!m_pipeline->hasAudioSend()) {
        if (!addAudioSend(*codec, {*codec}, dtmf, false))
            co_return QString();
        if (m_options.video && sdp::hasMedia(offerText, QStringLiteral("video"))) {
            int vp8 = -1;
            for (const auto& f : sdp::formats(offerText, QStringLiteral("video"))) {
                if (f.encoding == QLatin1String("VP8") && vp8 < 0)
                    vp8 = f.payloadType;
            }
            if (vp8 >= 0 && !addVideoSend(vp8))
                co_return QString();
        }
        // The gates as this answer will have them before anything flows: webrtcbin would
        // hold an early frame and let it out once DTLS is up.
        applySendGates(audioDirection, videoDirection);
        // The payloaders' types are set; let caps reach webrtcbin before it answers.
        m_pipeline->play();
        // What was fed to webrtcbin must match the tracks now known.
        offer = parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, forWebrtcbin(offerText));
    }

    PromiseAwaiter setRemote(this, m_pipeline.get(), "set-remote-description", offer.get());
    const PromiseReply remoteApplied = co_await setRemote;
    if (gone(self))
        co_return QString();
    if (const QString error = remoteApplied.error(); !error.isEmpty()) {
        fail(QStringLiteral("applying the offer failed: ") + error);
        co_return QString();
    }

    PromiseAwaiter answerCall(this, m_pipeline.get(), "create-answer");
    const PromiseReply answered = co_await answerCall;
    if (gone(self))
        co_return QString();
    if (const QString error = answered.error(); !error.isEmpty() || !answered.reply) {
        fail(QStringLiteral("creating the answer failed: ") + error);
        co_return QString();
    }
    DescriptionPtr created = answered.description("answer");
    if (!created) {
        fail(QStringLiteral("creating the answer failed"));
        co_return QString();
    }
    // webrtcbin answers with one codec; telephone-event goes back in before it is
    // applied, so the far side's tones are mapped on receipt too; each section names
    // the SSRC it sends.
    DescriptionPtr local = parseDescription(
        GST_WEBRTC_SDP_TYPE_ANSWER,
        withEstablishedRole(withOwnStreams(sdp::withTelephoneEvents(sdpText(created->sdp), m_offeredDtmfTypes)),
                            offerText));
    if (!local) {
        fail(QStringLiteral("creating the answer failed"));
        co_return QString();
    }
    PromiseAwaiter setLocal(this, m_pipeline.get(), "set-local-description", local.get());
    const PromiseReply localApplied = co_await setLocal;
    if (gone(self))
        co_return QString();
    if (const QString error = localApplied.error(); !error.isEmpty()) {
        fail(QStringLiteral("applying the answer failed: ") + error);
        co_return QString();
    }
    const bool gathered = co_await waitForGathering(true);
    if (gone(self) || !gathered)
        co_return QString();
    m_remoteSdp = offerText;
    QString text = announcePacketTime(
        sdp::withDirection(sdp::withDefaultCandidates(currentLocalSdp(), m_localSdp), audio, audioDirection));
    if (m_pipeline->hasVideoSend())
        text = sdp::withDirection(text, video, videoDirection);
    m_localSdp = text;
    afterNegotiation(false);
    co_return text;
}

QCoro::Task<bool> MediaSession::switchCodecForAnswer(sdp::CodecSpec codec)
{
    // Until ICE and DTLS are up webrtcbin holds the microphone's stream with its streaming
    // thread inside, so neither the encoder nor what webrtcbin sees can change before then
    // (waiting on that thread froze the program for good when the far side never connected).
    // The far side may offer it again later; the call goes on as it was.
    if (!m_transportUp) {
        m_lastError = QStringLiteral("the codec cannot change before the media is connected");
        m_refusedForNow = true;
        co_return false;
    }
    QPointer<MediaSession> self(this);
    OnceLatchPtr swapOrClose(new OnceLatch);
    OnceLatch* latch = swapOrClose.get();
    QPointer<OnceLatch> weak(latch);
    if (!m_pipeline->answerWithCodec(codec, [weak] {
            if (weak)
                weak->fire(true);
        }))
        co_return false;
    connect(this, &MediaSession::stateChanged, latch, [latch](State s) {
        if (s == State::Closed)
            latch->fire(false);
    }, Qt::QueuedConnection);
    connect(this, &QObject::destroyed, latch, [latch] { latch->fire(false); }, Qt::QueuedConnection);
    bool swapped = true;
    if (!latch->hasFired()) {
        const bool fired = co_await qCoro(latch, &OnceLatch::fired);
        swapped = fired;
    }
    co_return swapped && !gone(self);
}

void MediaSession::afterNegotiation(bool localIsOffer)
{
    const QString audio = QStringLiteral("audio");
    const QString video = QStringLiteral("video");
    if (m_dtlsRole.isEmpty()) {
        // The answerer's a=setup settles the DTLS roles for the call.
        if (localIsOffer)
            m_dtlsRole = sdp::transportAttribute(m_remoteSdp, QStringLiteral("setup")) == QLatin1String("passive")
                ? QStringLiteral("active")
                : QStringLiteral("passive");
        else
            m_dtlsRole = sdp::transportAttribute(m_localSdp, QStringLiteral("setup"));
    }
    if (localIsOffer) {
        m_direction = settled(directionOf(m_localSdp, audio), directionOf(m_remoteSdp, audio));
        m_videoDirection = settled(directionOf(m_localSdp, video), directionOf(m_remoteSdp, video));
        // The answer settles the codec (any of those offered, with its payload type) and the
        // packet time it is sent in.
        if (auto codec = sdp::negotiatedCodec(m_remoteSdp)) {
            codec->packetMs = sdp::sendPacketMs(*codec, m_remoteSdp);
            if (m_pipeline->setAudioCodec(*codec))
                m_codec = codec;
        }
    } else {
        m_direction = directionOf(m_localSdp, audio);
        m_videoDirection = directionOf(m_localSdp, video);
    }
    m_dtmfType = m_codec ? sdp::telephoneEventType(m_remoteSdp, m_codec->clockRate) : -1;
    if (m_dtmfType >= 0)
        m_pipeline->setTonePayloadType(m_dtmfType);
    applySendGates(m_direction, m_videoDirection);
    m_pipeline->tuneRtcp();
}

void MediaSession::applySendGates(MediaDirection audio, MediaDirection video)
{
    const bool camera = m_cameraTrack && m_cameraTrack->enabled() && !m_cameraTrack->isEnded();
    // Held, the camera sends nothing; the microphone sends silence (applyMicrophone).
    m_pipeline->setSending(sends(audio), sends(video) && camera && !m_holding);
    m_pipeline->setCameraRunning(camera);
}

void MediaSession::setHolding(bool holding)
{
    if (m_holding == holding)
        return;
    m_holding = holding;
    applyMicrophone();
    if (m_holding)
        applySendGates(m_direction, m_videoDirection);
}

void MediaSession::applyMicrophone()
{
    if (m_micTrack)
        m_pipeline->setMicrophoneMuted(!m_micTrack->enabled() || m_micTrack->isEnded() || m_holding);
}

void MediaSession::onRemoteAudio()
{
    if (!m_remoteAudioTrack) {
        m_remoteAudioTrack = m_remoteStream->addTrack(MediaTrack::Kind::Audio, this);
        Q_EMIT remoteTrackAdded(m_remoteAudioTrack);
    }
    applyTrackState(m_remoteAudioTrack);
}

void MediaSession::onRemoteVideo()
{
    m_remoteVideoTrack = m_remoteStream->addTrack(MediaTrack::Kind::Video, this);
    m_pipeline->setRemoteVideoTrack(m_remoteVideoTrack);
    Q_EMIT remoteTrackAdded(m_remoteVideoTrack);
}

void MediaSession::applyTrackState(MediaTrack* track)
{
    if (!track || !m_pipeline->hasPipeline())
        return;
    if (track == m_micTrack) {
        applyMicrophone();
    } else if (track == m_cameraTrack) {
        applySendGates(m_direction, m_videoDirection);
        if (track->enabled())
            m_pipeline->requestKeyFrame();
    } else if (track == m_remoteAudioTrack) {
        m_pipeline->setRemoteAudioMuted(!track->enabled());
    }
}

void MediaSession::stopTrack(MediaTrack* track)
{
    if (!track || !m_pipeline->hasPipeline())
        return;
    if (track == m_micTrack)
        m_pipeline->stopMicrophone();
    else if (track == m_cameraTrack)
        m_pipeline->stopCamera();
    else if (track == m_remoteAudioTrack)
        m_pipeline->setRemoteAudioMuted(true);
}

void MediaSession::setMuted(bool muted)
{
    if (m_micTrack)
        m_micTrack->setEnabled(!muted);
}

bool MediaSession::isMuted() const { return m_micTrack && !m_micTrack->enabled(); }

bool MediaSession::sendDtmf(const QString& tones)
{
    if (!m_pipeline->canSendTones() || m_dtmfType < 0 || m_closed)
        return false;
    bool any = false;
    for (QChar c : tones) {
        if (kTones.contains(c.toUpper()) || c == QLatin1Char(',')) {
            m_tones.enqueue(c.toUpper());
            any = true;
        }
    }
    if (any && !m_toneTimer.isActive())
        sendNextTone();
    return any;
}

void MediaSession::sendNextTone()
{
    if (!m_pipeline->canSendTones() || m_closed)
        return;
    if (m_toneOn) {
        m_toneOn = false;
        m_pipeline->stopTone();
        if (!m_tones.isEmpty())
            m_toneTimer.start(Timing::of(Delay::DtmfGap));
        return;
    }
    if (m_tones.isEmpty())
        return;
    const QChar tone = m_tones.dequeue();
    if (tone == QLatin1Char(',')) {
        m_toneTimer.start(Timing::scaled(std::chrono::milliseconds(2000)));
        return;
    }
    if (!m_pipeline->startTone(int(kTones.indexOf(tone))))
        qCWarning(lcMedia) << "DTMF tone refused";
    m_toneOn = true;
    m_toneTimer.start(Timing::of(Delay::DtmfTone));
}

QList<MediaDeviceInfo> MediaSession::devices(MediaDeviceInfo::Kind kind) const { return m_pipeline->devices(kind); }

bool MediaSession::selectAudioOutput(const QString& id) { return m_pipeline->selectAudioOutput(id); }

bool MediaSession::switchCamera()
{
    if (!m_cameraTrack || m_cameraTrack->isEnded() || !m_pipeline->switchCamera())
        return false;
    applyTrackState(m_cameraTrack);
    return true;
}

QCoro::Task<MediaStats> MediaSession::getStats()
{
    QPointer<MediaSession> self(this);
    if (!m_pipeline->webrtc() || m_closed) {
        MediaStats none;
        co_return none;
    }
    PromiseAwaiter statsCall(this, m_pipeline.get(), "get-stats");
    const PromiseReply reply = co_await statsCall;
    if (gone(self)) {
        MediaStats none;
        co_return none;
    }
    MediaStats stats = m_stats.map(reply.reply.get(), m_remoteSdp, m_codec);
    co_return stats;
}

} // namespace quorvex::media
