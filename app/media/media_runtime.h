#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gst/gst.h>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace quorvex::media {

// Runs `f` on the UI thread later: every GStreamer callback hands its work on through
// here. The application object outlives every session.
template <typename F>
void toUiThread(F&& f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(f), Qt::QueuedConnection);
}

// Process-wide GStreamer set-up: initialisation, the plugin check, the DTLS
// certificate made ahead of the first call, and pipeline graph dumps.
//
// GStreamer's start can take seconds (on a fresh profile it rescans every plugin), so the
// program starts it on a worker thread, with its plugin registry in the program's cache
// folder, and nothing on the UI thread waits for it: the UI thread asks `isStarted()`, or
// is told through `whenStarted` (a call's media awaits it so, first call included).
class MediaRuntime {
public:
    // Initialises GStreamer once; false when it cannot start. Blocks until it has: for
    // worker threads and tests, never the UI thread of the program.
    static bool ensureInitialized();
    // Whether GStreamer has started (never waits).
    static bool isStarted();
    // Starts GStreamer on a worker thread unless it has started or is starting.
    static void startInBackground();
    // Runs `done` on the UI thread once GStreamer has started (at once when it has), unless
    // `context` is gone by then; starts it in the background when nothing has.
    static void whenStarted(QObject* context, std::function<void(bool started)> done);
    // Where GStreamer keeps its plugin registry: the program's cache folder, unless
    // GST_REGISTRY_1_0 or GST_REGISTRY says otherwise ("" when there is no cache folder).
    static QString registryPath();
    // The elements a call needs that this machine lacks (empty when all are there).
    static QStringList missingElements();
    // "" when media can run, else a message that names the missing elements and
    // the packages that bring them.
    static QString checkRequirements();
    // Starts GStreamer and makes the DTLS certificate on a worker thread, so neither the
    // window nor the first call waits for them. Safe to call more than once.
    static void prepareCertificate();
    // With QUORVEX_MEDIA_DOT_DIR set, writes the pipeline graph to <dir>/<name>.dot.
    static void dumpGraph(GstBin* bin, const QString& name);
    // Whether an element factory exists.
    static bool hasElement(const char* factory);
    // On a machine without a sound output, keeps GStreamer's automatic sink from trying
    // the sound systems' sinks, which print their errors at every start (a recording
    // played, a voicemail) and open nothing: it settles on a sink that plays to nothing.
    // Once GStreamer has started (never starts it); said once.
    static void skipSoundSinksWithoutOutput();
};

} // namespace quorvex::media
