#pragma once

#include "media/media_sdp.h"
#include "media/media_types.h"

#include <QElapsedTimer>
#include <QString>

#include <gst/gst.h>

#include <optional>

namespace quorvex::media {

// Turns webrtcbin's get-stats replies into the reports a WebRTC quality monitor reads
// (types and camel-case field names as a browser gives them) and their summary, filling
// in what webrtcbin leaves out. Keeps the byte counts of the previous reading for the
// bit rates. One per session; UI thread.
class MediaStatsMapper {
public:
    // `remoteSdp` names the payload types of bare codec reports; `sending` is the audio
    // codec this side sends (an answer carries one codec, so it is the one received too).
    MediaStats map(const GstStructure* reply, const QString& remoteSdp, const std::optional<sdp::CodecSpec>& sending);

private:
    QElapsedTimer m_clock;
    qint64 m_lastBytesIn = -1;
    qint64 m_lastBytesOut = -1;
};

} // namespace quorvex::media
