#include "media/media_runtime.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <mutex>

Q_LOGGING_CATEGORY(lcMedia, "quorvex.media")

namespace quorvex::media {

namespace {

struct Requirement {
    const char* element;
    const char* package;
};

// Everything a call may build; the G.722 codec is optional (offered only when present).
constexpr Requirement kRequired[] = {
    {"webrtcbin", "gstreamer1.0-plugins-bad"},
    {"nicesrc", "gstreamer1.0-nice"},
    {"dtlssrtpenc", "gstreamer1.0-plugins-bad"},
    {"srtpenc", "gstreamer1.0-plugins-bad"},
    {"webrtcdsp", "gstreamer1.0-plugins-bad"},
    {"rtpdtmfsrc", "gstreamer1.0-plugins-good"},
    {"rtpdtmfdepay", "gstreamer1.0-plugins-good"},
    {"rtpdtmfmux", "gstreamer1.0-plugins-good"},
    {"capssetter", "gstreamer1.0-plugins-good"},
    {"opusenc", "gstreamer1.0-plugins-base"},
    {"opusdec", "gstreamer1.0-plugins-base"},
    {"rtpopuspay", "gstreamer1.0-plugins-good"},
    {"rtpopusdepay", "gstreamer1.0-plugins-good"},
    {"mulawenc", "gstreamer1.0-plugins-good"},
    {"mulawdec", "gstreamer1.0-plugins-good"},
    {"alawenc", "gstreamer1.0-plugins-good"},
    {"alawdec", "gstreamer1.0-plugins-good"},
    {"rtppcmupay", "gstreamer1.0-plugins-good"},
    {"rtppcmapay", "gstreamer1.0-plugins-good"},
    {"vp8enc", "gstreamer1.0-plugins-good"},
    {"vp8dec", "gstreamer1.0-plugins-good"},
    {"rtpvp8pay", "gstreamer1.0-plugins-good"},
    {"rtpvp8depay", "gstreamer1.0-plugins-good"},
    {"audioconvert", "gstreamer1.0-plugins-base"},
    {"audioresample", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"},
    {"appsink", "gstreamer1.0-plugins-base"},
    {"valve", "gstreamer1.0-plugins-base"},
};

} // namespace

bool MediaRuntime::ensureInitialized()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error);
        if (!ok) {
            qCWarning(lcMedia) << "GStreamer failed to start:" << (error ? error->message : "");
            g_clear_error(&error);
        }
    });
    return ok;
}

bool MediaRuntime::hasElement(const char* factory)
{
    if (!ensureInitialized())
        return false;
    GstElementFactory* f = gst_element_factory_find(factory);
    if (!f)
        return false;
    gst_object_unref(f);
    return true;
}

QStringList MediaRuntime::missingElements()
{
    QStringList missing;
    for (const auto& r : kRequired) {
        if (!hasElement(r.element))
            missing.append(QString::fromLatin1(r.element));
    }
    return missing;
}

QString MediaRuntime::checkRequirements()
{
    if (!ensureInitialized())
        return QStringLiteral("Media engine unavailable: GStreamer could not start.");
    QStringList missing;
    QStringList packages;
    for (const auto& r : kRequired) {
        if (hasElement(r.element))
            continue;
        missing.append(QString::fromLatin1(r.element));
        if (!packages.contains(QString::fromLatin1(r.package)))
            packages.append(QString::fromLatin1(r.package));
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Media engine unavailable: missing GStreamer elements %1 (install %2).")
        .arg(missing.join(QStringLiteral(", ")), packages.join(QStringLiteral(", ")));
}

void MediaRuntime::prepareCertificate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // All of it off the UI thread: on a fresh profile GStreamer's start rescans every
        // plugin. A call that comes first waits for the same once-only start.
        QThreadPool::globalInstance()->start([] {
            if (!ensureInitialized() || !hasElement("dtlsdec"))
                return;
            // The DTLS elements share one process-wide certificate, made by the first decoder.
            GstElement* dec = gst_element_factory_make("dtlsdec", nullptr);
            if (dec)
                gst_object_unref(gst_object_ref_sink(dec));
        });
    });
}

void MediaRuntime::dumpGraph(GstBin* bin, const QString& name)
{
    const QByteArray dir = qgetenv("QUORVEX_MEDIA_DOT_DIR");
    if (dir.isEmpty() || !bin)
        return;
    gchar* dot = gst_debug_bin_to_dot_data(bin, GST_DEBUG_GRAPH_SHOW_ALL);
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QFile file(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".dot")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(dot);
    g_free(dot);
}

} // namespace quorvex::media
