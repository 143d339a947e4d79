// Start-up as a user sees it: the real program (build/host/Quorvex) started cold under
// Xvfb with the platform's GL renderer, a fresh profile per run (so GStreamer's plugin
// registry and the settings are new, as on a first start) and the sample service behind
// it; side by side, in the same session, a bare Qt Quick window built by this benchmark.
//
// Measured from outside, the same way for both: the first frame the scene graph has
// rendered (Qt's own render-loop timing lines, stamped with the monotonic clock), and the
// proportional set size (PSS) and resident set once the program shows its signed-out
// screen (the splash's minimum time has passed). Reports the ratio of first frames and the
// memory above the bare window.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The bare window: what any Qt Quick program of this kind costs at least.
constexpr char kBareWindow[] = R"(import QtQuick
import QtQuick.Controls.Basic
ApplicationWindow {
    width: 1180
    height: 780
    visible: true
    title: "Bare"
    Rectangle {
        anchors.fill: parent
        color: "#f6f7f9"
        Text { anchors.centerIn: parent; text: "Bare Qt Quick window" }
    }
}
)";

int runBareWindow(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kBareWindow));
    return engine.rootObjects().isEmpty() ? 3 : app.exec();
}

struct Memory {
    double pssMiB = -1;
    double rssMiB = -1;
};

Memory memoryOf(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory m;
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Pss:")
            m.pssMiB = parts[1].toDouble() / 1024.0;
        else if (parts[0] == "Rss:")
            m.rssMiB = parts[1].toDouble() / 1024.0;
    }
    return m;
}

// Xvfb on a display of its choosing, for the whole benchmark.
class VirtualDisplay {
public:
    bool start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_server.canReadLine() && waited.elapsed() < 10000)
            m_server.waitForReadyRead(200);
        m_display = QString::fromLatin1(m_server.readLine().trimmed());
        return !m_display.isEmpty();
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString display() const { return QLatin1Char(':') + m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// The sample service on a port of its own, for the whole benchmark.
class SampleService {
public:
    bool start(const QString& program)
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening ")) {
                m_url = QString::fromLatin1(line.mid(10));
                return true;
            }
        }
        return false;
    }
    ~SampleService()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

struct RunFigures {
    double firstFrameMs = -1;
    Memory memory;
};

// One cold start: a fresh profile, the first rendered frame as the child's own render loop
// reports it, and its memory `settleMs` after that frame.
std::optional<RunFigures> coldStart(const QString& program, const QStringList& arguments, const QString& display,
                                    const QString& serviceUrl, int settleMs)
{
    QTemporaryDir profile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QT_OPENGL", "LIBGL_ALWAYS_SOFTWARE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), profile.path());
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = profile.filePath(QString::fromLatin1(xdg));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(xdg), dir);
    }
    env.insert(QStringLiteral("QUORVEX_SERVICE_URL"), serviceUrl);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{category} %{message}"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    const double started = double(clock.msecsSinceReference());
    child.start(program, arguments);
    if (!child.waitForStarted(5000))
        return std::nullopt;

    RunFigures figures;
    QElapsedTimer waited;
    waited.start();
    QByteArray pending;
    while (figures.firstFrameMs < 0 && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(50);
        pending += child.readAll();
        for (const QByteArray& rawLine : pending.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            // The render thread's first pass before the window is exposed draws nothing.
            if (!line.contains("qt.scenegraph.time.renderloop") || !line.contains("frame rendered")
                || line.contains("sync=0, render=0, swap=0"))
                continue;
            // "%{time boot}" is seconds of the monotonic clock, as msecsSinceReference.
            figures.firstFrameMs = line.left(line.indexOf(' ')).toDouble() * 1000.0 - started;
            break;
        }
    }
    if (figures.firstFrameMs >= 0) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            child.readAll();
        }
        if (child.state() == QProcess::Running)
            figures.memory = memoryOf(child.processId());
    }
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(2000);
    }
    if (figures.firstFrameMs < 0 || figures.memory.pssMiB < 0) {
        std::fprintf(stderr, "%s: first frame %.0f ms, PSS %.1f MiB, exit %d\n", qPrintable(program),
                     figures.firstFrameMs, figures.memory.pssMiB, child.exitCode());
        return std::nullopt;
    }
    return figures;
}

struct Setup {
    QString self;
    QString program;
    QString sampleService;
};
Setup g_setup;

void BM_ColdStartAgainstBareWindow(benchmark::State& state)
{
    if (!QFileInfo::exists(g_setup.program)) {
        state.SkipWithError("build the host program first (target Quorvex)");
        return;
    }
    VirtualDisplay display;
    if (!display.start()) {
        state.SkipWithError("Xvfb did not start (install xvfb)");
        return;
    }
    SampleService service;
    if (!service.start(g_setup.sampleService)) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    // The signed-out screen shows once the splash's minimum time has passed.
    constexpr int kSignedOutSettleMs = 6500;
    constexpr int kBareSettleMs = 1500;
    // One warm-up of each (disk caches), not counted.
    coldStart(g_setup.program, {}, display.display(), service.url(), 500);
    coldStart(g_setup.self, {QStringLiteral("--bare")}, display.display(), service.url(), 200);

    double frameSum = 0, bareFrameSum = 0, pssSum = 0, barePssSum = 0, rssSum = 0, bareRssSum = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::optional<RunFigures> bare =
            coldStart(g_setup.self, {QStringLiteral("--bare")}, display.display(), service.url(), kBareSettleMs);
        const std::optional<RunFigures> program =
            coldStart(g_setup.program, {}, display.display(), service.url(), kSignedOutSettleMs);
        if (!bare || !program) {
            state.SkipWithError("a run did not render its first frame");
            return;
        }
        state.SetIterationTime(program->firstFrameMs / 1000.0);
        frameSum += program->firstFrameMs;
        bareFrameSum += bare->firstFrameMs;
        pssSum += program->memory.pssMiB;
        barePssSum += bare->memory.pssMiB;
        rssSum += program->memory.rssMiB;
        bareRssSum += bare->memory.rssMiB;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["bare_first_frame_ms"] = bareFrameSum / runs;
    state.counters["first_frame_ratio"] = frameSum / bareFrameSum;
    state.counters["pss_MiB"] = pssSum / runs;
    state.counters["pss_above_bare_MiB"] = (pssSum - barePssSum) / runs;
    state.counters["rss_MiB"] = rssSum / runs;
    state.counters["rss_above_bare_MiB"] = (rssSum - bareRssSum) / runs;
}
BENCHMARK(BM_ColdStartAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    g_setup.self = QCoreApplication::applicationFilePath();
    g_setup.program = build.filePath(QStringLiteral("host/Quorvex"));
    g_setup.sampleService = build.filePath(QStringLiteral("tools/sample-service/quorvex-sample-service"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
