// Start-up as a user sees it: the real program (build/host/Quorvex) started cold under
// Xvfb with the renderer it picks there and the sample service (and its PBX) behind it,
// against a bare Qt Quick window built as a program of its own that links Qt Quick alone
// (bench/bare_window), each started in turn, so the two share the machine's moment.
//
// Measured from outside, the same way for both:
// - first frame: from starting the process to the first frame on the screen, read back
//   from the X server's pixels (the middle of the screen stops being the black root);
// - memory: proportional (PSS), resident (RSS) and unique (USS: private clean + dirty) set
//   from /proc/<pid>/smaps_rollup once the program shows its first screen (or is in the
//   call), the number of shared objects it has mapped and its threads.
//
// Cases: a fresh profile per run (a new HOME and XDG folders: GStreamer's registry and the
// settings are new, as on a first start); one reused profile (a second start); a reused
// profile signed in (the session kept from an earlier sign-in, so the program comes up in
// the workspace and registers with the sample PBX); and signed in and in a call with the
// sample PBX's echo-test extension, driven from outside the way a user would: the number is
// handed to the running program as a "tel:" link by a second start (the desktop's dial
// link: it opens the Calls tab with the number in the dialer), and Enter is pressed on the
// window (a key event sent through the display server). The call counts as up once the PBX
// lists it as answered (Kamailio's "dlg.list" over its RPC); the memory is read after it has
// run a while, then Shift+Tab and Enter press End SIP Call and the PBX must see it go.
// QUORVEX_BENCH_CPUS="0,1" pins every process of a run (the display server too) to those
// cores; QUORVEX_BENCH_RUNS sets the number of pairs (5); QUORVEX_BENCH_HOLD_SECONDS holds
// the program that long signed in before the dial link, at the dialer with the number in,
// and in the call once its memory is read, to look at it from outside (gdb,
// /proc/<pid>/smaps; the pid is printed). QUORVEX_BENCH_BARE_BACKEND gives the bare window
// a Qt Quick backend of its own ("software": the floor of the renderer the program picks
// without a graphics device); by default it draws as Qt chooses.

#include "controller/api_service.h"
#include "controller/controller_factory.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_presence.h"
#include "sample-service/sample_service.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace quorvex;

namespace {

struct Memory {
    double pssMiB = -1;
    double rssMiB = -1;
    double ussMiB = -1;
    int sharedObjects = 0;
    int threads = 0;
};

Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    double privateKiB = 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Pss:")
            m.pssMiB = parts[1].toDouble() / 1024.0;
        else if (parts[0] == "Rss:")
            m.rssMiB = parts[1].toDouble() / 1024.0;
        else if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
            privateKiB += parts[1].toDouble();
    }
    m.ussMiB = privateKiB / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (maps.open(QIODevice::ReadOnly)) {
        std::set<QByteArray> objects;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0)
                objects.insert(line.mid(slash));
        }
        m.sharedObjects = int(objects.size());
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                m.threads = line.mid(8).trimmed().toInt();
        }
    }
    return m;
}

// The cores every process of a run is held to, from QUORVEX_BENCH_CPUS ("0,1").
std::optional<cpu_set_t> pinnedCores()
{
    const QByteArray listed = qgetenv("QUORVEX_BENCH_CPUS");
    if (listed.isEmpty())
        return std::nullopt;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QByteArray& core : listed.split(','))
        CPU_SET(core.trimmed().toInt(), &set);
    return set;
}

void pinChild(QProcess& process)
{
    if (const std::optional<cpu_set_t> cores = pinnedCores()) {
        const cpu_set_t set = *cores;
        process.setChildProcessModifier([set] { sched_setaffinity(0, sizeof(set), &set); });
    }
}

// Xvfb on a display of its choosing, with a black root, for the whole benchmark; and a
// look at the middle of its screen.
class VirtualDisplay {
public:
    bool start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-br"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        pinChild(m_server);
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_server.canReadLine() && waited.elapsed() < 10000)
            m_server.waitForReadyRead(200);
        m_display = QString::fromLatin1(m_server.readLine().trimmed());
        if (m_display.isEmpty())
            return false;
        m_connection = xcb_connect(qPrintable(display()), nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        return true;
    }
    ~VirtualDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString display() const { return QLatin1Char(':') + m_display; }

    // Whether anything is drawn in the middle of the screen, where a new top-level window
    // is placed: a window that has not drawn yet leaves the black root showing through.
    bool painted() const
    {
        constexpr int kPatch = 24;
        xcb_get_image_cookie_t cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                                                      int16_t(m_width / 2 - kPatch / 2),
                                                      int16_t(m_height / 2 - kPatch / 2), kPatch, kPatch, ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply)
            return false;
        const uint8_t* data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        const bool drawn = std::any_of(data, data + length, [](uint8_t byte) { return byte != 0; });
        free(reply);
        return drawn;
    }

    // Presses and releases the key of `keysym` (with Shift when asked) on the window that
    // has the keyboard, or else the top one on the screen (no window manager runs here).
    // Sent through the display server as any client may (SendEvent): Qt takes such events,
    // with the modifiers they carry.
    bool pressKey(uint32_t keysym, bool shift = false) const
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        const xcb_window_t window = keyboardWindow();
        if (!code || !window)
            return false;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            event.state = shift ? uint16_t(XCB_MOD_MASK_SHIFT) : 0;
            xcb_send_event(m_connection, 1, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(m_connection);
        return true;
    }

private:
    xcb_keycode_t keycodeOf(uint32_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        if (!mapping)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && !found; ++i) {
            if (perCode > 0 && syms[i * perCode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + i);
        }
        free(mapping);
        return found;
    }

    xcb_window_t keyboardWindow() const
    {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        xcb_window_t window = focus ? focus->focus : XCB_NONE;
        free(focus);
        if (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != m_root)
            return window;
        // The last mapped child of the root is the top window.
        window = XCB_NONE;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && window == XCB_NONE; --i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                window = children[i];
            free(attributes);
        }
        free(tree);
        return window;
    }

    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0;
    int m_height = 0;
};

// A program of the benchmark's on a port of its own, for the whole benchmark; it says
// "listening <where>" once it accepts.
class Helper {
public:
    bool start(const QString& program, const QStringList& arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening ")) {
                m_where = QString::fromLatin1(line.mid(10));
                return true;
            }
        }
        return false;
    }
    ~Helper()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString where() const { return m_where; }

private:
    QProcess m_process;
    QString m_where;
};

// A profile: the folders a program keeps its settings and caches in.
class Profile {
public:
    Profile()
    {
        for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                "XDG_RUNTIME_DIR"}) {
            const QString dir = m_dir.filePath(QString::fromLatin1(xdg));
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_folders.insert(QString::fromLatin1(xdg), dir);
        }
    }
    void applyTo(QProcessEnvironment& env) const
    {
        env.insert(QStringLiteral("HOME"), m_dir.path());
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
            env.insert(it.key(), it.value());
    }

private:
    QTemporaryDir m_dir;
    QHash<QString, QString> m_folders;
};

// What the sample PBX says over its RPC: who is registered ("ul.dump") and the calls it
// carries ("dlg.list").
class PbxWatch {
public:
    // `announce` is the file the sample PBX writes once it accepts.
    bool open(const QString& announce)
    {
        QFile file(announce);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const std::optional<Json> where = json::parseObject(file.readAll());
        m_url = where ? textAt(*where, "rpc_url") : QString();
        return !m_url.isEmpty();
    }

    // Whether `extension` has a registration made at `since` (seconds since the epoch) or
    // later: a program that was ended leaves its registration behind until it expires.
    bool registered(const QString& extension, qint64 since = 0)
    {
        const std::optional<Json> dump = ask("ul.dump");
        if (!dump || !sample::PbxPresence::registeredIn(*dump).contains(extension))
            return false;
        if (since <= 0)
            return true;
        // {"result": {"Domains": [{"Domain": {"AoRs": [{"Info": {"AoR": "1002", "Contacts":
        // [{"Contact": {"Last-Modified": 1797515972, ...}}]}}]}}]}}
        for (const Json& domain : json::arrayAt(json::objectAt(*dump, "result"), "Domains")) {
            for (const Json& aor : json::arrayAt(json::objectAt(domain, "Domain"), "AoRs")) {
                const Json info = json::objectAt(aor, "Info");
                if (textAt(info, "AoR") != extension)
                    continue;
                for (const Json& contact : json::arrayAt(info, "Contacts")) {
                    if (_asInt(json::get(json::objectAt(contact, "Contact"), "Last-Modified"), 0) >= since)
                        return true;
                }
            }
        }
        return false;
    }

    // The furthest state of a call from `extension` the PBX still carries: 0 none, 1 and 2
    // ringing, 3 and 4 answered (Kamailio's dialog states; 5, ended, counts as none).
    int callState(const QString& extension)
    {
        const std::optional<Json> list = ask("dlg.list");
        const Json* dialogs = list ? json::get(*list, "result") : nullptr;
        int furthest = 0;
        if (!dialogs || !dialogs->is_array())
            return furthest;
        const QString caller = QStringLiteral("sip:%1@").arg(extension);
        for (const Json& dialog : *dialogs) {
            const int state = int(_asInt(json::get(dialog, "state"), 0));
            if (textAt(dialog, "from_uri").startsWith(caller) && state < 5)
                furthest = std::max(furthest, state);
        }
        return furthest;
    }

private:
    std::optional<Json> ask(const char* method)
    {
        QNetworkRequest request{QUrl(m_url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setTransferTimeout(3000);
        QNetworkReply* reply = m_network.post(
            request, QByteArray(R"({"jsonrpc":"2.0","id":1,"method":")") + method + QByteArray(R"("})"));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->error() == QNetworkReply::NoError ? json::parseObject(reply->readAll()) : std::nullopt;
    }

    QString m_url;
    QNetworkAccessManager m_network;
};

// Waits up to `ms` while the child runs, until `done` holds (checked every 100 ms); whether
// it held.
bool waitWhileRunning(QProcess& child, int ms, const std::function<bool()>& done = {})
{
    QElapsedTimer waited;
    waited.start();
    while (child.state() == QProcess::Running) {
        if (done && done())
            return true;
        if (waited.elapsed() >= ms)
            return !done;
        child.waitForFinished(100);
    }
    return false;
}

// What a start does once its first screen has settled: `reach` before the memory is read
// (false fails the run; it is told when the start began, in seconds since the epoch),
// `leave` after.
struct Stage {
    std::function<bool(QProcess&, qint64)> reach;
    std::function<void(QProcess&)> leave;
};

struct Setup {
    QString self;
    QString program;
    QString bare;
    QString sampleService;
    QString samplePbx;
    QString echoExtension;
};
Setup g_setup;

QProcessEnvironment childEnvironment(const QString& display, const QString& serviceUrl, const Profile& profile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QT_OPENGL", "LIBGL_ALWAYS_SOFTWARE",
                             "DBUS_SESSION_BUS_ADDRESS", "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORVEX_SERVICE_URL"), serviceUrl);
    profile.applyTo(env);
    return env;
}

struct RunFigures {
    double firstFrameMs = -1;
    Memory memory;
};

// One start: the first frame on the screen and the memory `settleMs` after it (and after
// the stage is reached, when there is one).
std::optional<RunFigures> startOnce(const QString& program, const VirtualDisplay& display, const QString& serviceUrl,
                                    const Profile& profile, int settleMs, const Stage* stage = nullptr)
{
    QProcess child;
    QProcessEnvironment env = childEnvironment(display.display(), serviceUrl, profile);
    if (program == g_setup.bare && !qEnvironmentVariableIsEmpty("QUORVEX_BENCH_BARE_BACKEND"))
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), qEnvironmentVariable("QUORVEX_BENCH_BARE_BACKEND"));
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    pinChild(child);
    const qint64 startedSecs = QDateTime::currentSecsSinceEpoch();
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    if (!child.waitForStarted(5000))
        return std::nullopt;

    RunFigures figures;
    while (clock.elapsed() < 30000 && child.state() == QProcess::Running) {
        if (display.painted()) {
            figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    if (figures.firstFrameMs >= 0) {
        waitWhileRunning(child, settleMs);
        const bool reached = !stage || (child.state() == QProcess::Running && stage->reach(child, startedSecs));
        if (reached && child.state() == QProcess::Running)
            figures.memory = memoryOf(child.processId());
        if (stage && reached && child.state() == QProcess::Running)
            stage->leave(child);
    }
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(2000);
    }
    // The next start must find the screen black again.
    QElapsedTimer cleared;
    cleared.start();
    while (display.painted() && cleared.elapsed() < 3000)
        QThread::msleep(5);
    if (figures.firstFrameMs < 0 || figures.memory.pssMiB < 0) {
        std::fprintf(stderr, "%s: first frame %.0f ms, PSS %.1f MiB, exit %d\n", qPrintable(program),
                     figures.firstFrameMs, figures.memory.pssMiB, child.exitCode());
        return std::nullopt;
    }
    return figures;
}

constexpr char kAgentEmail[] = "agent@sample.quorvex.test";

// The sample agent's extension, which the program registers once signed in.
QString agentExtension()
{
    for (const Json& user : json::arrayAt(sample::loadData(QStringLiteral("tenant.json")), "users")) {
        if (textAt(user, "email") == QLatin1String(kAgentEmail))
            return textAt(user, "extension_number");
    }
    return QString();
}

// Signs the sample agent in with "keep me signed in" inside `profile`, through the real
// controller in a process of its own, as the program would have kept the session.
bool signInto(const Profile& profile, const QString& serviceUrl)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVEX_SERVICE_URL"), serviceUrl);
    profile.applyTo(env);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(g_setup.self, {QStringLiteral("--sign-in")});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int runSignIn(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The program's names, so the settings land where it reads them.
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setOrganizationName(QStringLiteral("Quorvex"));
    quorvex::QuorvexController* controller = quorvex::createWorkspaceController(&app);
    QCoro::waitFor(controller->initialize());
    const auto error = QCoro::waitFor(
        controller->login(QLatin1String(kAgentEmail), QStringLiteral("sample-agent-1"), true));
    if (error || !controller->user()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(error.value_or(QString())));
        return 1;
    }
    delete controller;
    return 0;
}

enum class Case { Fresh, Reused, SignedIn, InCall };

int holdSeconds() { return std::max(0, qEnvironmentVariableIntValue("QUORVEX_BENCH_HOLD_SECONDS")); }

constexpr uint32_t kKeyReturn = 0xff0d; // X keysyms
constexpr uint32_t kKeyTab = 0xff09;

// Signed in and in a call with the echo-test extension, placed and ended from outside as a
// user would: the dial link, then Enter; at the end Shift+Tab and Enter on End SIP Call.
Stage inCallStage(const VirtualDisplay& display, PbxWatch& pbx, const QString& extension, const QString& echo)
{
    // The call runs this long before its memory is read: media both ways, the overlay drawn
    // and its first quality samples in.
    constexpr int kInCallSettleMs = 10000;
    Stage stage;
    stage.reach = [&display, &pbx, extension, echo](QProcess& child, qint64 startedSecs) {
        if (!waitWhileRunning(child, 30000,
                              [&] { return pbx.registered(extension, startedSecs) && pbx.registered(echo); })) {
            std::fprintf(stderr, "  %s and %s did not both register with the sample PBX\n", qPrintable(extension),
                         qPrintable(echo));
            return false;
        }
        if (const int hold = holdSeconds()) {
            std::fprintf(stderr, "  signed in: pid %lld, held %d s\n", child.processId(), hold);
            waitWhileRunning(child, hold * 1000);
        }
        // The desktop's dial link: a second start hands it to the running program, which
        // opens the Calls tab with the number in the dialer and comes to the front.
        QProcess link;
        link.setProcessEnvironment(child.processEnvironment());
        link.setStandardOutputFile(QProcess::nullDevice());
        link.setStandardErrorFile(QProcess::nullDevice());
        pinChild(link);
        link.start(child.program(), {QStringLiteral("tel:") + echo});
        if (!link.waitForFinished(10000) || link.exitStatus() != QProcess::NormalExit || link.exitCode() != 0) {
            std::fprintf(stderr, "  the dial link was not handed over\n");
            return false;
        }
        if (const int hold = holdSeconds()) {
            waitWhileRunning(child, 3000);
            std::fprintf(stderr, "  at the dialer: pid %lld, held %d s\n", child.processId(), hold);
            waitWhileRunning(child, hold * 1000);
        }
        // Enter places the call once the dialer has the keyboard; pressed again only while
        // the PBX has seen no call.
        QElapsedTimer placing;
        placing.start();
        bool placed = false;
        int presses = 0;
        for (; presses < 5 && !placed && child.state() == QProcess::Running; ++presses) {
            waitWhileRunning(child, 1000);
            display.pressKey(kKeyReturn);
            placed = waitWhileRunning(child, 4000, [&] { return pbx.callState(extension) > 0; });
        }
        if (!placed || !waitWhileRunning(child, 20000, [&] { return pbx.callState(extension) >= 3; })) {
            std::fprintf(stderr, "  the call to %s was %s\n", qPrintable(echo), placed ? "not answered" : "not placed");
            return false;
        }
        std::fprintf(stderr, "  call answered %lld ms after the dial link (Enter pressed %d time(s))\n",
                     placing.elapsed(), presses);
        waitWhileRunning(child, kInCallSettleMs);
        if (pbx.callState(extension) < 3) {
            std::fprintf(stderr, "  the call ended before its memory was read\n");
            return false;
        }
        return true;
    };
    stage.leave = [&display, &pbx, extension](QProcess& child) {
        if (const int hold = holdSeconds()) {
            std::fprintf(stderr, "  in a call: pid %lld, held %d s\n", child.processId(), hold);
            waitWhileRunning(child, hold * 1000);
        }
        // The call overlay holds the keyboard from Minimize; Shift+Tab goes round to End.
        display.pressKey(kKeyTab, true);
        display.pressKey(kKeyReturn);
        if (!waitWhileRunning(child, 10000, [&] { return pbx.callState(extension) == 0; }))
            std::fprintf(stderr, "  the call did not end from the window\n");
        else
            std::fprintf(stderr, "  call ended from the window\n");
    };
    return stage;
}

struct Series {
    std::vector<double> frame, bareFrame, pss, barePss, rss, bareRss, uss, bareUss, threads, bareThreads;
    int objects = 0, bareObjects = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

void runCase(benchmark::State& state, Case kind)
{
    if (!QFileInfo::exists(g_setup.program) || !QFileInfo::exists(g_setup.bare)) {
        state.SkipWithError("build the host program and the bare window first (targets Quorvex, quorvex-bare-window)");
        return;
    }
    VirtualDisplay display;
    if (!display.start()) {
        state.SkipWithError("Xvfb did not start (install xvfb)");
        return;
    }
    QTemporaryDir work;
    const QString announce = work.filePath(QStringLiteral("sip-server.json"));
    Helper pbx;
    const bool signedIn = kind == Case::SignedIn || kind == Case::InCall;
    QStringList pbxArguments{QStringLiteral("--announce"), announce};
    if (kind == Case::InCall)
        pbxArguments << QStringLiteral("--echo-extension") << g_setup.echoExtension;
    if (signedIn && !pbx.start(g_setup.samplePbx, pbxArguments)) {
        state.SkipWithError("the sample PBX did not start (install kamailio)");
        return;
    }
    PbxWatch watch;
    if (kind == Case::InCall && !watch.open(announce)) {
        state.SkipWithError("the sample PBX gave no RPC address");
        return;
    }
    Helper service;
    QStringList serviceArguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token-seconds"),
                                 QStringLiteral("3600")};
    if (signedIn)
        serviceArguments << QStringLiteral("--sip-server") << announce;
    if (!service.start(g_setup.sampleService, serviceArguments)) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    const QString url = service.where();

    // The first screen shows once the splash's minimum time has passed; signed in, the
    // workspace has read its data and registered by then.
    const int settleMs = signedIn ? 9000 : 6500;
    constexpr int kBareSettleMs = 1500;

    Profile reusedProgram;
    Profile reusedBare;
    if (signedIn && !signInto(reusedProgram, url)) {
        state.SkipWithError("the sample agent could not sign in");
        return;
    }
    // One start of each first: warms the disk caches, and fills the reused profiles.
    startOnce(g_setup.program, display, url, reusedProgram, 500);
    startOnce(g_setup.bare, display, url, reusedBare, 200);
    std::optional<Stage> stage;
    if (kind == Case::InCall)
        stage = inCallStage(display, watch, agentExtension(), sample::echoTestAccount().extension);

    Series s;
    for (auto _ : state) {
        std::optional<Profile> freshProgram, freshBare;
        if (kind == Case::Fresh) {
            freshProgram.emplace();
            freshBare.emplace();
        }
        const Profile& programProfile = freshProgram ? *freshProgram : reusedProgram;
        const Profile& bareProfile = freshBare ? *freshBare : reusedBare;
        const std::optional<RunFigures> bare = startOnce(g_setup.bare, display, url, bareProfile, kBareSettleMs);
        const std::optional<RunFigures> program =
            startOnce(g_setup.program, display, url, programProfile, settleMs, stage ? &*stage : nullptr);
        if (!bare || !program) {
            state.SkipWithError(kind == Case::InCall ? "a run did not draw its first frame or reach its call"
                                                     : "a run did not draw its first frame");
            return;
        }
        state.SetIterationTime(program->firstFrameMs / 1000.0);
        s.frame.push_back(program->firstFrameMs);
        s.bareFrame.push_back(bare->firstFrameMs);
        s.pss.push_back(program->memory.pssMiB);
        s.barePss.push_back(bare->memory.pssMiB);
        s.rss.push_back(program->memory.rssMiB);
        s.bareRss.push_back(bare->memory.rssMiB);
        s.uss.push_back(program->memory.ussMiB);
        s.bareUss.push_back(bare->memory.ussMiB);
        s.objects = program->memory.sharedObjects;
        s.bareObjects = bare->memory.sharedObjects;
        s.threads.push_back(program->memory.threads);
        s.bareThreads.push_back(bare->memory.threads);
        std::fprintf(stderr,
                     "  pair %zu: first frame %.0f / %.0f ms (%.2fx), PSS %.1f / %.1f MiB, USS %.1f / %.1f MiB, "
                     "threads %d / %d\n",
                     s.frame.size(), program->firstFrameMs, bare->firstFrameMs,
                     program->firstFrameMs / bare->firstFrameMs, program->memory.pssMiB, bare->memory.pssMiB,
                     program->memory.ussMiB, bare->memory.ussMiB, program->memory.threads, bare->memory.threads);
    }
    if (s.frame.empty())
        return;
    std::vector<double> pairRatios, pssAbove, rssAbove, ussAbove;
    for (size_t i = 0; i < s.frame.size(); ++i) {
        pairRatios.push_back(s.frame[i] / s.bareFrame[i]);
        pssAbove.push_back(s.pss[i] - s.barePss[i]);
        rssAbove.push_back(s.rss[i] - s.bareRss[i]);
        ussAbove.push_back(s.uss[i] - s.bareUss[i]);
    }
    state.counters["first_frame_ms"] = median(s.frame);
    state.counters["bare_first_frame_ms"] = median(s.bareFrame);
    state.counters["ratio_of_medians"] = median(s.frame) / median(s.bareFrame);
    state.counters["ratio_per_pair_median"] = median(pairRatios);
    state.counters["ratio_per_pair_min"] = *std::min_element(pairRatios.begin(), pairRatios.end());
    state.counters["ratio_per_pair_max"] = *std::max_element(pairRatios.begin(), pairRatios.end());
    state.counters["pss_MiB"] = median(s.pss);
    state.counters["pss_above_bare_MiB"] = median(pssAbove);
    state.counters["rss_above_bare_MiB"] = median(rssAbove);
    state.counters["uss_MiB"] = median(s.uss);
    state.counters["uss_above_bare_MiB"] = median(ussAbove);
    state.counters["bare_pss_MiB"] = mean(s.barePss);
    state.counters["shared_objects"] = s.objects;
    state.counters["bare_shared_objects"] = s.bareObjects;
    state.counters["threads"] = median(s.threads);
    state.counters["bare_threads"] = median(s.bareThreads);
}

int runs()
{
    const int n = qEnvironmentVariableIntValue("QUORVEX_BENCH_RUNS");
    return n > 0 ? n : 5;
}

void BM_FreshProfile(benchmark::State& state) { runCase(state, Case::Fresh); }
void BM_ReusedProfile(benchmark::State& state) { runCase(state, Case::Reused); }
void BM_SignedIn(benchmark::State& state) { runCase(state, Case::SignedIn); }
void BM_InCall(benchmark::State& state) { runCase(state, Case::InCall); }

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--sign-in") == 0)
        return runSignIn(argc, argv);
    QCoreApplication app(argc, argv);
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    g_setup.self = QCoreApplication::applicationFilePath();
    g_setup.program = build.filePath(QStringLiteral("host/Quorvex"));
    g_setup.bare = build.filePath(QStringLiteral("bench/quorvex-bare-window"));
    g_setup.sampleService = build.filePath(QStringLiteral("tools/sample-service/quorvex-sample-service"));
    g_setup.samplePbx = build.filePath(QStringLiteral("tools/sample-service/quorvex-sample-pbx"));
    g_setup.echoExtension = build.filePath(QStringLiteral("tools/echo-extension/quorvex-echo-extension"));
    for (auto* bm : {benchmark::RegisterBenchmark("BM_FreshProfile", BM_FreshProfile),
                     benchmark::RegisterBenchmark("BM_ReusedProfile", BM_ReusedProfile),
                     benchmark::RegisterBenchmark("BM_SignedIn", BM_SignedIn),
                     benchmark::RegisterBenchmark("BM_InCall", BM_InCall)})
        bm->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
