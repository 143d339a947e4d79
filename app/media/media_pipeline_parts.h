#pragma once

// Element helpers shared by the pipeline's files (media_pipeline*.cpp); not for use elsewhere.

#include "media/gst_ptr.h"
#include "media/media_sdp.h"
#include "media/media_stream.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>

namespace quorvex::media {

// Frames from a video appsink to a track on the UI thread, one frame in flight at a time.
struct FrameGate {
    QPointer<MediaTrack> track;
    std::atomic<bool> pending{false};
};

namespace parts {

// The element, or null with a warning naming the missing factory.
GstElement* makeElement(const char* factory, const char* name = nullptr);
GstElement* parseBin(const QByteArray& description);
// Puts `e` (which may be null) into `bin`, which owns it from then on.
GstElement* addTo(GstBin* bin, GstElement* e);
GstElement* makeIn(GstBin* bin, const char* factory);
// Gives `bin` a ghost pad `name` for `element`'s pad of that name.
void ghost(GstElement* bin, GstElement* element, const char* name);
CapsPtr rtpCaps(const QString& media, const QString& encoding, int clockRate, int payloadType, int channels);
// The chain in front gives S16LE mono at 48 kHz: Opus takes it as it is, the others at
// their rate. One packet carries `codec.packetMs` of audio.
GstElement* makeEncoder(const sdp::CodecSpec& codec);
// Video frames from `appsink` to the gate's track.
void attachFrameGate(GstElement* appsink, std::shared_ptr<FrameGate> gate);
// Answers the caps queries of `type` that pass `pad` with `caps` (and their accept-caps
// queries when `acceptToo`); the probe's id.
gulong answerCapsQueries(GstPad* pad, GstPadProbeType type, const GstCaps* caps, bool acceptToo = false);
// Answers caps queries that reach `bin`'s src pad from downstream with `caps`; the probe's id.
gulong answerCapsQueries(GstElement* bin, const GstCaps* caps);
// Stops a source for good (it stays out of the pipeline's state changes).
void stopSource(GstElement* source);

// Runs `work` (owned, deleted after) once `pad` is idle, in whichever thread finds it so.
template <typename Work>
void runWhenIdle(GstPad* pad, Work* work)
{
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            static_cast<Work*>(data)->run();
            return GST_PAD_PROBE_REMOVE;
        },
        work, [](gpointer data) { delete static_cast<Work*>(data); });
}

} // namespace parts
} // namespace quorvex::media
