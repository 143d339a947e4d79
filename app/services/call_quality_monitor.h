#pragma once

#include "models/call_quality_sample.h"
#include "models/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex {

// One statistics report of a peer connection, as the WebRTC statistics name it:
// its id, its type ("codec", "transport", "candidate-pair", "inbound-rtp",
// "remote-inbound-rtp") and its values by the standard stat names. Values may be
// numbers or numeric texts.
struct MediaStatsReport {
    QString id;
    QString type;
    Json values = Json::object();
};

// What the quality monitor reads from the media of one call.
class CallMediaStats {
public:
    virtual ~CallMediaStats() = default;
    // False once the call has no peer connection (the tick then does nothing).
    virtual bool hasPeerConnection() const = 0;
    // The SDP of the local / remote description: "" when there is none, nothing
    // when reading it failed.
    virtual QCoro::Task<std::optional<QString>> localDescription() = 0;
    virtual QCoro::Task<std::optional<QString>> remoteDescription() = 0;
    // The statistics in the stack's order; nothing when reading them failed.
    virtual QCoro::Task<std::optional<QList<MediaStatsReport>>> statistics() = 0;
};

namespace CallQuality {

inline const QString kTransport = QStringLiteral("DTLS-SRTP • WSS");
inline const QString kDefaultCipher = QStringLiteral("AES-GCM / DTLS-SRTP");
inline const QString kDefaultCodec = QStringLiteral("OPUS 48kHz");
// The verification code's alphabet: no I, O, 0 or 1, which read alike aloud.
inline const QString kSasAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
// Kept after every hashing step (all 32 bits).
constexpr quint32 kSasMask = 0xFFFFFFFFu;

// The short code both parties read aloud; the same whichever fingerprint is local.
QString computeDtlsSas(const QString& localFingerprint, const QString& remoteFingerprint);
// The first sha-256, sha-512 or sha-1 fingerprint of the SDP in upper case; "" when none.
QString extractSdpFingerprint(const QString& sdp);
// A sample from one reading of the statistics; nothing when it shows no traffic.
std::optional<CallQualitySample> sampleFromStats(const QList<MediaStatsReport>& reports,
                                                 const QString& localFingerprint, const QString& remoteFingerprint);

// The round trip of a call counts from its second receiver report on. The first one echoes
// a sender report made while the media was coming up, which may have waited (for the
// encryption to start, for a busy machine): 436 ms on a loopback call, gone by the next
// report. Until another round trip shows, the reports read as having measured none.
class RoundTripSettling {
public:
    void apply(QList<MediaStatsReport>& reports);

private:
    std::optional<double> m_first;
    bool m_settled = false;
};

// One full measurement of a call; nothing when there is no sample for this tick.
// `settling`, when given, holds back the call's first round trip.
QCoro::Task<std::optional<CallQualitySample>> measure(std::shared_ptr<CallMediaStats> media,
                                                      RoundTripSettling* settling = nullptr);

} // namespace CallQuality

// Measures the connected call every two seconds (UI thread) and hands each sample
// to its owner. Starting again restarts the period; a measurement that finishes
// after a stop or a restart is dropped.
class CallQualityMonitor : public QObject {
    Q_OBJECT
public:
    using SampleCallback = std::function<void(const CallQualitySample&)>;

    explicit CallQualityMonitor(SampleCallback onSample, QObject* parent = nullptr);

    void start(std::shared_ptr<CallMediaStats> media);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

private:
    QCoro::Task<void> tick();

    SampleCallback m_onSample;
    std::shared_ptr<CallMediaStats> m_media;
    // The call's, made again at each start.
    std::shared_ptr<CallQuality::RoundTripSettling> m_settling;
    QTimer m_timer;
    quint64 m_generation = 0;
};

} // namespace quorvex
