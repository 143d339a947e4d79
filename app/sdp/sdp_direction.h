#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvex {

// The direction attribute of an SDP media section (RFC 3264 section 5.1), from the
// point of view of the side whose description it is. The one form sip and media share.
enum class MediaDirection { SendRecv, SendOnly, RecvOnly, Inactive };

// "sendrecv", "sendonly", "recvonly" or "inactive", as the attribute is written.
QString directionName(MediaDirection d);
// The direction an attribute names; nothing for any other text.
std::optional<MediaDirection> directionFromName(QStringView name);

// The direction of the first m-section of `kind` ("audio", "video"): its own attribute,
// else the session level's, else sendrecv. Nothing when the SDP has no such section.
std::optional<MediaDirection> sdpDirection(QStringView sdp, QStringView kind);
// Whether that section's connection address is 0.0.0.0, which SIP peers of RFC 2543
// wrote for a hold.
bool hasNullConnection(QStringView sdp, QStringView kind);

// Whether the SDP has a section of `kind` that takes part: a port other than 0, or port 0
// with "a=bundle-only" (it rides on the bundle's transport). A port of 0 alone rejects
// the stream (RFC 3264 sections 6 and 8.2).
bool sdpHasActiveMedia(QStringView sdp, QStringView kind);

bool sends(MediaDirection d);
bool receives(MediaDirection d);
// What the other side of `d` has: sendonly <-> recvonly.
MediaDirection reversed(MediaDirection d);
// What both allow: sending only when both send, receiving only when both receive.
MediaDirection narrowed(MediaDirection a, MediaDirection b);

} // namespace quorvex

Q_DECLARE_METATYPE(quorvex::MediaDirection)
