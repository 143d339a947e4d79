#pragma once

// Owning handles for GLib and GStreamer objects: every reference the media code
// holds lives in one of these, so no path leaks or double-unrefs.

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <utility>

namespace quorvex::media {

// A counted GstObject (element, pad, bus, device ...). Adopts a full reference.
template <typename T>
class GstRef {
public:
    GstRef() = default;
    static GstRef adopt(T* p) { return GstRef(p); }
    // Takes an extra reference (for floating or borrowed pointers, sinks the float).
    static GstRef share(T* p)
    {
        if (p)
            gst_object_ref_sink(GST_OBJECT(p));
        return GstRef(p);
    }
    GstRef(const GstRef& o) : m_p(o.m_p)
    {
        if (m_p)
            gst_object_ref(GST_OBJECT(m_p));
    }
    GstRef(GstRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    GstRef& operator=(GstRef o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~GstRef() { reset(); }

    void reset()
    {
        if (m_p)
            gst_object_unref(GST_OBJECT(std::exchange(m_p, nullptr)));
    }
    T* get() const { return m_p; }
    T* release() { return std::exchange(m_p, nullptr); }
    explicit operator bool() const { return m_p != nullptr; }

private:
    explicit GstRef(T* p) : m_p(p) {}
    T* m_p = nullptr;
};

using ElementRef = GstRef<GstElement>;
using PadRef = GstRef<GstPad>;
using BusRef = GstRef<GstBus>;

struct CapsDeleter {
    void operator()(GstCaps* c) const { gst_caps_unref(c); }
};
struct StructureDeleter {
    void operator()(GstStructure* s) const { gst_structure_free(s); }
};
struct MessageDeleter {
    void operator()(GstMessage* m) const { gst_message_unref(m); }
};
struct SdpDeleter {
    void operator()(GstSDPMessage* m) const { gst_sdp_message_free(m); }
};
struct DescriptionDeleter {
    void operator()(GstWebRTCSessionDescription* d) const { gst_webrtc_session_description_free(d); }
};
struct PromiseDeleter {
    void operator()(GstPromise* p) const { gst_promise_unref(p); }
};
struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GObjectDeleter {
    void operator()(gpointer p) const { g_object_unref(p); }
};

using CapsPtr = std::unique_ptr<GstCaps, CapsDeleter>;
using StructurePtr = std::unique_ptr<GstStructure, StructureDeleter>;
using MessagePtr = std::unique_ptr<GstMessage, MessageDeleter>;
using SdpPtr = std::unique_ptr<GstSDPMessage, SdpDeleter>;
using DescriptionPtr = std::unique_ptr<GstWebRTCSessionDescription, DescriptionDeleter>;
using PromisePtr = std::unique_ptr<GstPromise, PromiseDeleter>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace quorvex::media
