#pragma once

#include "media/media_types.h"

#include <gst/gst.h>

namespace quorvex::media {

// The platform's audio and video devices through GstDeviceMonitor (UI thread; each
// call probes afresh, so plugging a headset in shows up on the next listing).
class MediaDevices {
public:
    static QList<MediaDeviceInfo> list(MediaDeviceInfo::Kind kind);
    // A source or sink element for the device with this id; nullptr when it is gone.
    // The element is floating.
    static GstElement* createElement(MediaDeviceInfo::Kind kind, const QString& id);
};

} // namespace quorvex::media
