/*
 * Lists devices of one kind and builds an element for a chosen one, both through the same probing
 * loop. An id handed out by list() is found again by computing deviceId() for each device of a new
 * probe and comparing. No device is kept between calls, so an id whose device has gone simply
 * matches nothing.
 */
#include "media/media_devices.h"

#include "media/gst_ptr.h"
#include "media/media_runtime.h"

namespace quorvex::media {

namespace {

const char* classFilter(MediaDeviceInfo::Kind kind)
{
    switch (kind) {
    case MediaDeviceInfo::Kind::AudioInput:
        return "Audio/Source";
    case MediaDeviceInfo::Kind::AudioOutput:
        return "Audio/Sink";
    case MediaDeviceInfo::Kind::VideoInput:
        return "Video/Source";
    }
    return "";
}

// A stable id: the device's system name where the provider gives one, else its label.
QString deviceId(GstDevice* device)
{
    std::unique_ptr<GstStructure, StructureDeleter> props(gst_device_get_properties(device));
    if (props) {
        // The first key with a non-empty string wins, so the order is part of the id: changing it
        // would stop ids obtained earlier from matching.
        for (const char* key : {"node.name", "device.name", "api.v4l2.path", "device.path", "object.path"}) {
            if (const char* v = gst_structure_get_string(props.get(), key); v && *v)
                return QString::fromUtf8(v);
        }
    }
    GCharPtr name(gst_device_get_display_name(device));
    return name ? QString::fromUtf8(name.get()) : QString();
}

// Calls f for each device until it returns false. The device is only borrowed: its reference is
// dropped after the loop, so f must copy or ref what it keeps.
template <typename F>
void forEachDevice(MediaDeviceInfo::Kind kind, F&& f)
{
    if (!MediaRuntime::ensureInitialized())
        return;
    std::unique_ptr<GstDeviceMonitor, GObjectDeleter> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), classFilter(kind), nullptr);
    // The monitor is never started, so this call probes the hardware itself.
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* l = devices; l; l = l->next) {
        auto* device = GST_DEVICE(l->data);
        // Monitors of outputs are not microphones.
        if (kind == MediaDeviceInfo::Kind::AudioInput) {
            std::unique_ptr<GstStructure, StructureDeleter> props(gst_device_get_properties(device));
            const char* cls = props ? gst_structure_get_string(props.get(), "device.class") : nullptr;
            // Skipping here covers createElement() too, so a monitor's id finds no microphone.
            if (cls && g_str_equal(cls, "monitor"))
                continue;
        }
        if (!f(device))
            break;
    }
    g_list_free_full(devices, gst_object_unref);
}

} // namespace

QList<MediaDeviceInfo> MediaDevices::list(MediaDeviceInfo::Kind kind)
{
    QList<MediaDeviceInfo> out;
    forEachDevice(kind, [&](GstDevice* device) {
        GCharPtr name(gst_device_get_display_name(device));
        out.append({deviceId(device), name ? QString::fromUtf8(name.get()) : QString(), kind});
        return true;
    });
    return out;
}

GstElement* MediaDevices::createElement(MediaDeviceInfo::Kind kind, const QString& id)
{
    GstElement* element = nullptr;
    forEachDevice(kind, [&](GstDevice* device) {
        // True means keep looking; if two devices share an id, the first one listed is used.
        if (deviceId(device) != id)
            return true;
        element = gst_device_create_element(device, nullptr);
        return false;
    });
    return element;
}

} // namespace quorvex::media
