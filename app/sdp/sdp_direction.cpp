/*
 * Reads stream directions from SDP text and combines them. The text queries share lines(), which
 * cuts out one media section or the session level, and then look at the lines they got. The
 * remaining functions are plain mappings on MediaDirection, and nothing here keeps state between
 * calls.
 */
#include "sdp/sdp_direction.h"

#include <QList>

namespace quorvex {

namespace {

// The trimmed lines of the session level, or of the first m-section of `kind` (its
// m= line first; none when there is no such section).
QList<QStringView> lines(QStringView sdp, QStringView kind, bool sessionLevel)
{
    // The entries are views into the caller's text, not copies, so that text must outlive the
    // list.
    QList<QStringView> out;
    bool inSection = false;
    bool seenMedia = false;
    for (QStringView line : sdp.tokenize(u'\n')) {
        // Also strips the carriage return that SDP lines end with, which the exact comparisons
        // further on depend on.
        line = line.trimmed();
        if (line.startsWith(u"m=")) {
            // Ends the session level at the first m= line and a found section at the next one, so
            // a second section of the same kind is not read.
            if (inSection || sessionLevel)
                break;
            seenMedia = true;
            // For "m=audio 49170 RTP/AVP 0" this compares "audio" with the kind.
            inSection = line.mid(2).split(u' ').value(0) == kind;
            if (inSection)
                out.append(line);
            continue;
        }
        if (sessionLevel ? !seenMedia : inSection)
            out.append(line);
    }
    return out;
}

std::optional<MediaDirection> attributeIn(const QList<QStringView>& lines)
{
    for (QStringView line : lines) {
        if (!line.startsWith(u"a="))
            continue;
        // Other attributes, such as "a=rtpmap:...", name no direction and are passed over. The
        // first one that does wins.
        if (const auto d = directionFromName(line.mid(2)))
            return d;
    }
    return std::nullopt;
}

} // namespace

QString directionName(MediaDirection d)
{
    switch (d) {
    case MediaDirection::SendRecv:
        return QStringLiteral("sendrecv");
    case MediaDirection::SendOnly:
        return QStringLiteral("sendonly");
    case MediaDirection::RecvOnly:
        return QStringLiteral("recvonly");
    case MediaDirection::Inactive:
        return QStringLiteral("inactive");
    }
    return QStringLiteral("sendrecv");
}

std::optional<MediaDirection> directionFromName(QStringView name)
{
    for (MediaDirection d : {MediaDirection::SendRecv, MediaDirection::SendOnly, MediaDirection::RecvOnly,
                             MediaDirection::Inactive}) {
        // Compares with directionName(), so the spellings stand in one place. The match is exact:
        // "SendOnly" gives nothing.
        if (name == directionName(d))
            return d;
    }
    return std::nullopt;
}

std::optional<MediaDirection> sdpDirection(QStringView sdp, QStringView kind)
{
    const QList<QStringView> section = lines(sdp, kind, false);
    // A section that was found holds at least its m= line, so an empty list can only mean there is
    // none.
    if (section.isEmpty())
        return std::nullopt;
    if (const auto own = attributeIn(section))
        return own;
    return attributeIn(lines(sdp, kind, true)).value_or(MediaDirection::SendRecv);
}

bool hasNullConnection(QStringView sdp, QStringView kind)
{
    for (QStringView line : lines(sdp, kind, false)) {
        if (line.startsWith(u"c=") && line.endsWith(u" 0.0.0.0"))
            return true;
    }
    return false;
}

bool sdpHasActiveMedia(QStringView sdp, QStringView kind)
{
    const QList<QStringView> section = lines(sdp, kind, false);
    if (section.isEmpty())
        return false;
    // "m=audio <port>[/<count>] ..."
    const QStringView port = section.first().mid(2).split(u' ').value(1).split(u'/').value(0);
    // "m=audio 5004/2 RTP/AVP 0" yields "5004", and "m=audio 0 RTP/AVP 0" yields "0", which needs
    // the further check below.
    if (port != u"0")
        return true;
    return section.contains(u"a=bundle-only");
}

bool sends(MediaDirection d) { return d == MediaDirection::SendRecv || d == MediaDirection::SendOnly; }

bool receives(MediaDirection d) { return d == MediaDirection::SendRecv || d == MediaDirection::RecvOnly; }

MediaDirection reversed(MediaDirection d)
{
    if (d == MediaDirection::SendOnly)
        return MediaDirection::RecvOnly;
    if (d == MediaDirection::RecvOnly)
        return MediaDirection::SendOnly;
    // SendRecv and Inactive look the same from both sides.
    return d;
}

MediaDirection narrowed(MediaDirection a, MediaDirection b)
{
    // Both arguments must be seen from the same side, so a peer's direction goes through
    // reversed() first. SendRecv with SendOnly gives SendOnly, and SendOnly with RecvOnly gives
    // Inactive.
    const bool send = sends(a) && sends(b);
    const bool receive = receives(a) && receives(b);
    if (send && receive)
        return MediaDirection::SendRecv;
    if (send)
        return MediaDirection::SendOnly;
    if (receive)
        return MediaDirection::RecvOnly;
    return MediaDirection::Inactive;
}

} // namespace quorvex
