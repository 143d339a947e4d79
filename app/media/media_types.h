#pragma once

#include "sdp/sdp_direction.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace quorvex::media {

class MediaElementFactory;

enum class IceTransportPolicy { All, Relay };

// One ICE server as the engine hands it on: "urls" and, for relays, "username" and "credential".
using IceServer = QMap<QString, QString>;

// The audio codecs this stack can send, in the default order of an offer.
inline const QStringList kAudioCodecs = {QStringLiteral("opus"), QStringLiteral("g722"), QStringLiteral("pcmu"),
                                         QStringLiteral("pcma")};

// What one call's media is made of. Built by the engine from its settings and the
// call's media constraints.
struct MediaSessionOptions {
    QList<IceServer> iceServers;
    IceTransportPolicy transportPolicy = IceTransportPolicy::All;
    bool video = false;
    // "auto" or one of kAudioCodecs; the preferred codec goes first in an offer and is
    // picked from an offer that lists it.
    QString preferredCodec = QStringLiteral("auto");
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    QString audioOutputId; // empty: the system default
    QString microphoneId;
    QString cameraId;
    // Host addresses ICE gathers from; empty means every interface. "127.0.0.1" alone
    // keeps a call on loopback.
    QStringList localAddresses;
    // Where sources and sinks come from; null means the real devices.
    std::shared_ptr<MediaElementFactory> factory;
    // The DTLS certificate and its private key, PEM; empty: the one the process shares
    // (made ahead by MediaRuntime::prepareCertificate).
    QString certificatePem;

    // Reads the "audio" and "video" entries of a call's media constraints
    // ("echoCancellation", "noiseSuppression", "autoGainControl"; video false or a map).
    void applyConstraints(const QVariantMap& mediaConstraints);

    bool operator==(const MediaSessionOptions&) const = default;
};

// One statistics report under the names a WebRTC quality monitor reads:
// type "codec" (mimeType, clockRate, payloadType), "inbound-rtp" (kind, jitter in
// seconds, packetsReceived, packetsLost, bytesReceived, codecId), "outbound-rtp" (kind,
// packetsSent, bytesSent, codecId), "remote-inbound-rtp" (kind, roundTripTime in
// seconds, jitter, packetsLost), "candidate-pair" (nominated, currentRoundTripTime),
// "transport" (dtlsState, srtpCipher when known).
struct StatsReport {
    QString id;
    QString type;
    QVariantMap values;
};

// A digest of the reports for one call.
struct StatsSummary {
    QString codec;        // e.g. "OPUS 48kHz", "" before media
    qint64 packetsReceived = 0;
    qint64 packetsLost = 0;
    double jitterMs = 0;
    double roundTripMs = 0; // 0 while unknown
    double inboundKbps = 0;  // since the previous reading of this session's statistics
    double outboundKbps = 0;
};

struct MediaStats {
    QList<StatsReport> reports;
    StatsSummary summary;
};

// A media device the platform offers.
struct MediaDeviceInfo {
    enum class Kind { AudioInput, AudioOutput, VideoInput };
    QString id;
    QString label;
    Kind kind = Kind::AudioOutput;
};

} // namespace quorvex::media
