#pragma once

#include "media/media_types.h"

#include <QMap>
#include <QString>

#include <optional>

namespace quorvex::media::sdp {

// An audio codec this stack sends, with the payload type it offers.
struct CodecSpec {
    QString name;     // "opus", "g722", "pcmu", "pcma"
    QString encoding; // as SDP writes it: "OPUS", "G722", "PCMU", "PCMA"
    int clockRate = 0;
    int channels = 1;
    int payloadType = 0;
    int packetMs = 20; // the audio each packet carries (and each capture buffer holds)
};

// One rtpmap'd format of an m-section.
struct Format {
    int payloadType = -1;
    QString encoding; // upper case
    int clockRate = 0;
    int channels = 1;
};

constexpr int kTelephoneEvent48k = 110;
constexpr int kTelephoneEvent8k = 126;
constexpr int kVp8PayloadType = 96;

std::optional<CodecSpec> codecSpec(const QString& name);
// The codecs of an offer: the preferred one first, then the rest in their usual order.
// Codecs whose elements are missing are left out.
QList<CodecSpec> offerOrder(const QString& preferred);

// The formats of the first m-section of `kind` ("audio", "video"), in m-line order.
// Static payload types without an rtpmap get their RFC 3551 names.
QList<Format> formats(const QString& sdp, const QString& kind);
// Whether the SDP has an m-section of `kind` with a non-zero port.
bool hasMedia(const QString& sdp, const QString& kind);

// The audio codec to send in answer to `offer`: the preferred one when the offer
// lists it, else the first the offer lists that this stack has. With its payload type
// from the offer.
std::optional<CodecSpec> answerCodec(const QString& offer, const QString& preferred);
// The codec an answer settled on: its first non-DTMF audio format we know.
std::optional<CodecSpec> negotiatedCodec(const QString& answer);
// The telephone-event payload type at `clockRate`, -1 when there is none.
int telephoneEventType(const QString& sdp, int clockRate);

// Adds telephone-event to the audio m-section for every clock rate among its codecs
// that lacks one, with the payload types of `typeByRate` (rate -> payload type).
QString withTelephoneEvents(const QString& sdp, const QMap<int, int>& typeByRate);

// What the SDP asks of the packets sent to it, from the first m-section of `kind` (the
// session level when the section says nothing): a=ptime and a=maxptime in ms, 0 when absent.
struct PacketTimes {
    int ptime = 0;
    int maxptime = 0;
};
PacketTimes packetTimes(const QString& sdp, const QString& kind);
// The packet time this stack sends `codec` at when nothing asks otherwise: Opus 40 ms
// (half the packets of 20 ms; most of a call's CPU is per-packet work), the others their
// RFC 3551 default of 20 ms. Opus sections we send say a=ptime:40, so the far side sends
// us 40 ms too.
int defaultPacketMs(const CodecSpec& codec);
// The packet time to send `codec` at to the far side whose SDP is `remote`: Opus 40 ms
// unless its a=ptime or a=maxptime for the audio asks for less, then the largest of 20
// and 10 that fits (10 is the least sent); G.711 and G.722 20 ms, or the a=ptime asked
// (10 to 60, in whole 10 ms) within a=maxptime.
int sendPacketMs(const CodecSpec& codec, const QString& remote);
// The same SDP with "a=ptime:<ms>" in the first active audio section (replacing one that
// is there); every other line as it was.
QString withPacketTime(const QString& sdp, int ms);

// The same SDP with the direction of the first active m-section of `kind` set to `d`.
QString withDirection(const QString& sdp, const QString& kind, MediaDirection d);
// The same SDP with "a=ssrc:<ssrc> cname:<cname>" in the first active m-section of
// `kind` when that section names no SSRC. A receiving webrtcbin gives each stream to the
// section whose a=ssrc lines name it, and a stream it cannot place to the first section.
QString withSsrc(const QString& sdp, const QString& kind, quint32 ssrc, const QString& cname);
// The same SDP as a new version (its o= line's version one up) with the first m-section
// of `kind` rejected: port 0 (RFC 3264 sections 6 and 8.2).
QString withRejected(const QString& sdp, const QString& kind);
// The same SDP with each active m-section's port and connection address taken from
// its default candidate (relayed, else server-reflexive, else host; UDP, RTP
// component), as a peer that reads no ICE attributes expects. webrtcbin leaves
// "c=IN IP4 0.0.0.0", which SIP peers take for a hold. A section without candidates
// (webrtcbin's renegotiations carry none) gets those of the same kind in `previous`,
// the SDP sent before on the same transport.
QString withDefaultCandidates(const QString& sdp, const QString& previous = {});

// The value of the first "a=<name>:" line of the first m-section, or of the session level
// when that section has none ("setup", "fingerprint", "ice-ufrag", "ice-pwd"); "" when none.
QString transportAttribute(const QString& sdp, const QString& name);
// The same SDP with every a=setup line (session level and each section) saying `role`
// ("active", "passive").
QString withDtlsSetup(const QString& sdp, const QString& role);
// The a=mid of each m-section, in order ("" for a section without one).
QStringList sectionMids(const QString& sdp);
// Whether `next` keeps the mid of every m-section `before` has, in the same place
// (sections may be added after them, none renamed or moved).
bool keepsSections(const QString& before, const QString& next);

} // namespace quorvex::media::sdp
