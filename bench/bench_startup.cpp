// Start-up as a user sees it: the real program (build/host/Quorvex) started cold under
// Xvfb with the platform's GL renderer and the sample service (and its PBX) behind it,
// against a bare Qt Quick window built as a program of its own that links Qt Quick alone
// (bench/bare_window), each started in turn, so the two share the machine's moment.
//
// Measured from outside, the same way for both:
// - first frame: from starting the process to the first frame on the screen, read back
//   from the X server's pixels (the middle of the screen stops being the black root);
// - memory: proportional (PSS), resident (RSS) and unique (USS: private clean + dirty) set
//   from /proc/<pid>/smaps_rollup once the program shows its first screen, and the number
//   of shared objects it has mapped.
//
// Cases: a fresh profile per run (a new HOME and XDG folders: GStreamer's registry and the
// settings are new, as on a first start); one reused profile (a second start); a reused
// profile signed in (the session kept from an earlier sign-in, so the program comes up in
// the workspace and registers with the sample PBX). QUORVEX_BENCH_CPUS="0,1" pins every
// process of a run (the display server too) to those cores; QUORVEX_BENCH_RUNS sets the
// number of pairs (5).

#include "controller/api_service.h"
#include "controller/controller_factory.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace {

struct Memory {
    double pssMiB = -1;
    double rssMiB = -1;
    double ussMiB = -1;
    int sharedObjects = 0;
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

private:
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

struct Setup {
    QString self;
    QString program;
    QString bare;
    QString sampleService;
    QString samplePbx;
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

// One start: the first frame on the screen and the memory `settleMs` after it.
std::optional<RunFigures> startOnce(const QString& program, const VirtualDisplay& display, const QString& serviceUrl,
                                    const Profile& profile, int settleMs)
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(display.display(), serviceUrl, profile));
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    pinChild(child);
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
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs && child.state() == QProcess::Running)
            child.waitForFinished(100);
        if (child.state() == QProcess::Running)
            figures.memory = memoryOf(child.processId());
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
        controller->login(QStringLiteral("agent@sample.quorvex.test"), QStringLiteral("sample-agent-1"), true));
    if (error || !controller->user()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(error.value_or(QString())));
        return 1;
    }
    delete controller;
    return 0;
}

enum class Case { Fresh, Reused, SignedIn };

struct Series {
    std::vector<double> frame, bareFrame, pss, barePss, rss, bareRss, uss, bareUss;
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
    const bool withPbx = kind == Case::SignedIn;
    if (withPbx && !pbx.start(g_setup.samplePbx, {QStringLiteral("--announce"), announce})) {
        state.SkipWithError("the sample PBX did not start (install kamailio)");
        return;
    }
    Helper service;
    QStringList serviceArguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token-seconds"),
                                 QStringLiteral("3600")};
    if (withPbx)
        serviceArguments << QStringLiteral("--sip-server") << announce;
    if (!service.start(g_setup.sampleService, serviceArguments)) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    const QString url = service.where();

    // The first screen shows once the splash's minimum time has passed; signed in, the
    // workspace has read its data and registered by then.
    const int settleMs = kind == Case::SignedIn ? 9000 : 6500;
    constexpr int kBareSettleMs = 1500;

    Profile reusedProgram;
    Profile reusedBare;
    if (kind == Case::SignedIn && !signInto(reusedProgram, url)) {
        state.SkipWithError("the sample agent could not sign in");
        return;
    }
    // One start of each first: warms the disk caches, and fills the reused profiles.
    startOnce(g_setup.program, display, url, reusedProgram, 500);
    startOnce(g_setup.bare, display, url, reusedBare, 200);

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
        const std::optional<RunFigures> program = startOnce(g_setup.program, display, url, programProfile, settleMs);
        if (!bare || !program) {
            state.SkipWithError("a run did not draw its first frame");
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
        std::fprintf(stderr, "  pair %zu: first frame %.0f / %.0f ms (%.2fx), PSS %.1f / %.1f MiB, USS %.1f / %.1f MiB\n",
                     s.frame.size(), program->firstFrameMs, bare->firstFrameMs,
                     program->firstFrameMs / bare->firstFrameMs, program->memory.pssMiB, bare->memory.pssMiB,
                     program->memory.ussMiB, bare->memory.ussMiB);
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
}

int runs()
{
    const int n = qEnvironmentVariableIntValue("QUORVEX_BENCH_RUNS");
    return n > 0 ? n : 5;
}

void BM_FreshProfile(benchmark::State& state) { runCase(state, Case::Fresh); }
void BM_ReusedProfile(benchmark::State& state) { runCase(state, Case::Reused); }
void BM_SignedIn(benchmark::State& state) { runCase(state, Case::SignedIn); }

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
    for (auto* bm : {benchmark::RegisterBenchmark("BM_FreshProfile", BM_FreshProfile),
                     benchmark::RegisterBenchmark("BM_ReusedProfile", BM_ReusedProfile),
                     benchmark::RegisterBenchmark("BM_SignedIn", BM_SignedIn)})
        bm->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
