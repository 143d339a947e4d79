/*
 * Brings GStreamer up once for the whole process and answers questions about what it offers. An
 * atomic state moves from not started through starting to started or failed, and whoever moves it
 * on first decides which thread does the work. The blocking initialisation runs under a once-flag;
 * when it ends, the callbacks queued on the UI thread are posted their result. The element checks,
 * the certificate warm-up and the sink ranking build on that start, and the registry path has to
 * be in the environment before it happens.
 */
#include "media/media_runtime.h"

#include "media/media_devices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThreadPool>

#include <atomic>
#include <mutex>

Q_LOGGING_CATEGORY(lcMedia, "quorvex.media")

namespace quorvex::media {

namespace {

// An element factory the media code needs, with the package named to the user when it is missing.
// The package is only text for the message; nothing looks it up.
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

// Moves forward only: NotStarted, Starting, then Started or Failed. Failed is final, because the
// once-flag in ensureInitialized() lets no second attempt through.
enum class Start { NotStarted, Starting, Started, Failed };
std::atomic<Start> g_start{Start::NotStarted};

// Who waits for the start, on the UI thread.
QList<std::function<void(bool)>>& startWaiters()
{
    // No lock guards this list, so it may be touched on the UI thread only; the worker reaches it
    // by posting to that thread.
    static QList<std::function<void(bool)>> waiters;
    return waiters;
}

void tellStartWaiters()
{
    toUiThread([] {
        // The list is emptied before the callbacks run, so each waiter is told once, and one that
        // comes back to this list does not disturb the loop.
        const QList<std::function<void(bool)>> waiters = std::exchange(startWaiters(), {});
        for (const auto& done : waiters)
            done(g_start.load() == Start::Started);
    });
}

// The registry in the program's own cache folder, where a rescan is kept for the next
// start. Set before the worker starts (the environment is best changed before other
// threads read it), and again by whoever initialises first.
void useProgramRegistry()
{
    // A registry chosen from outside wins. The same test makes a repeated call harmless, as the
    // first one sets GST_REGISTRY_1_0 itself.
    if (qEnvironmentVariableIsSet("GST_REGISTRY_1_0") || qEnvironmentVariableIsSet("GST_REGISTRY"))
        return;
    const QString path = MediaRuntime::registryPath();
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    qputenv("GST_REGISTRY_1_0", QFile::encodeName(path));
}

} // namespace

// Once useProgramRegistry() has run, the path comes back from the environment, so the answer is
// the same before and after.
QString MediaRuntime::registryPath()
{
    for (const char* name : {"GST_REGISTRY_1_0", "GST_REGISTRY"}) {
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name);
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return {};
    // The architecture is part of the name, as in registry.x86_64.bin, so builds for different
    // processors sharing one cache folder do not overwrite each other's plugin lists.
    return QDir(cache).filePath(QStringLiteral("gstreamer-1.0/registry.%1.bin").arg(QSysInfo::buildCpuArchitecture()));
}

// Callers that arrive during the start block in call_once until it is over, which is also what
// makes the plain bool `ok` fit to read afterwards from another thread.
bool MediaRuntime::ensureInitialized()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        Start expected = Start::NotStarted;
        // Has an effect only when a caller comes here directly; startInBackground() and
        // prepareCertificate() have already set Starting.
        g_start.compare_exchange_strong(expected, Start::Starting);
        useProgramRegistry();
        GError* error = nullptr;
        // Unlike gst_init(), this returns false on failure instead of ending the program.
        ok = gst_init_check(nullptr, nullptr, &error);
        if (!ok) {
            qCWarning(lcMedia) << "GStreamer failed to start:" << (error ? error->message : "");
            g_clear_error(&error);
        }
        // The final state has to be stored before the waiters are told, since they read it to
        // learn the outcome.
        g_start = ok ? Start::Started : Start::Failed;
        // Without an application object there is no UI queue to post to.
        if (QCoreApplication::instance())
            tellStartWaiters();
    });
    return ok;
}

bool MediaRuntime::isStarted() { return g_start.load() == Start::Started; }

// The exchange lets one caller through. Later ones find Starting, Started or Failed and return, so
// the pool gets one start job from here at most.
void MediaRuntime::startInBackground()
{
    Start expected = Start::NotStarted;
    if (!g_start.compare_exchange_strong(expected, Start::Starting))
        return;
    useProgramRegistry();
    QThreadPool::globalInstance()->start([] { ensureInitialized(); });
}

// Call it on the UI thread. When the outcome is already known, `done` runs before this returns, so
// the caller must have its own state ready by then; otherwise it runs later from the event queue.
void MediaRuntime::whenStarted(QObject* context, std::function<void(bool)> done)
{
    const Start now = g_start.load();
    if (now == Start::Started || now == Start::Failed) {
        done(now == Start::Started);
        return;
    }
    // Told by the worker through the UI thread's queue, so no start is missed in between.
    QPointer<QObject> guard(context);
    startWaiters().append([guard, done = std::move(done)](bool ok) {
        if (guard)
            done(ok);
    });
    // Does nothing when a start is under way; that start tells this waiter too.
    startInBackground();
}


void MediaRuntime::skipSoundSinksWithoutOutput()
{
    static std::once_flag done;
    // Tested outside the once-block, so a call made too early does not use up the single run and a
    // later one still takes effect.
    if (!gst_is_initialized())
        return;
    std::call_once(done, [] {
        if (!MediaDevices::list(MediaDeviceInfo::Kind::AudioOutput).isEmpty())
            return;
        for (const char* name : {"pulsesink", "alsasink", "openalsink", "oss4sink", "osssink", "jackaudiosink"}) {
            GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name);
            if (!feature)
                continue;
            // Rank NONE takes the sink out of automatic selection; it can still be created by
            // name. The change lasts for this process.
            gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
            gst_object_unref(feature);
        }
        qCWarning(lcMedia) << "no audio output: recordings and voicemail play to nothing";
    });
}

// Waits for GStreamer's start if need be, so code on the UI thread asks isStarted() first. True
// means the factory is registered, not that the element can open its device.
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

// If GStreamer cannot start, hasElement() fails for every entry and the whole table is returned.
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
    // Asked first, so a failed start is reported as such and not as a long list of missing
    // elements.
    if (!ensureInitialized())
        return QStringLiteral("Media engine unavailable: GStreamer could not start.");
    QStringList missing;
    QStringList packages;
    for (const auto& r : kRequired) {
        if (hasElement(r.element))
            continue;
        missing.append(QString::fromLatin1(r.element));
        // Several elements share a package: with vp8enc and vp8dec both missing,
        // gstreamer1.0-plugins-good is named once.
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
        // plugin. A call that comes first awaits the same once-only start.
        Start expected = Start::NotStarted;
        // Claims the start before the job is queued, so a startInBackground() in the meantime adds
        // no second job. Its waiters are still told, because ensureInitialized() does the telling.
        g_start.compare_exchange_strong(expected, Start::Starting);
        useProgramRegistry();
        QThreadPool::globalInstance()->start([] {
            if (!ensureInitialized() || !hasElement("dtlsdec"))
                return;
            // The DTLS elements share one process-wide certificate, made by the first decoder.
            GstElement* dec = gst_element_factory_make("dtlsdec", nullptr);
            // A new element has a floating reference; sinking it first gives a real one, and the
            // unref then frees the decoder.
            if (dec)
                gst_object_unref(gst_object_ref_sink(dec));
        });
    });
}

void MediaRuntime::dumpGraph(GstBin* bin, const QString& name)
{
    // Read at each call; without the variable the costly graph text is never built.
    const QByteArray dir = qgetenv("QUORVEX_MEDIA_DOT_DIR");
    if (dir.isEmpty() || !bin)
        return;
    gchar* dot = gst_debug_bin_to_dot_data(bin, GST_DEBUG_GRAPH_SHOW_ALL);
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QFile file(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".dot")));
    // A second dump under the same name replaces the first.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(dot);
    g_free(dot);
}

} // namespace quorvex::media
