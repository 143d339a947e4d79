#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gst/gst.h>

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
class MediaRuntime {
public:
    // Initialises GStreamer once; false when it cannot start.
    static bool ensureInitialized();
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
};

} // namespace quorvex::media
