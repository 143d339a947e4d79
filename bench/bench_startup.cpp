// Cold start of the program to its first rendered frame, and resident memory once the
// signed-out phase shows. Each run is a fresh process that takes the host program's steps
// (application, links, controller, entry, root) on the offscreen software renderer.

#include "controller/api_service.h"
#include "controller/controller_factory.h"
#include "main/app_entry.h"
#include "platform/app_links.h"
#include "config/app_config.h"
#include "config/timing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QQuickItem* findByName(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findByName(child, name))
            return found;
    }
    return nullptr;
}

qint64 epochMs() { return QDateTime::currentMSecsSinceEpoch(); }

int runChild(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setApplicationVersion(QStringLiteral(QUORVEX_APP_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The signed-out phase without the splash's five seconds.
    quorvex::Timing::set(quorvex::Delay::SplashMinimum, std::chrono::milliseconds(0));
    QTemporaryDir runtime;
    quorvex::AppLinks links(runtime.filePath(QStringLiteral("links")));
    if (quorvex::AppLinks::handOver(links.serverName(), {}))
        return 4;
    quorvex::QuorvexController* controller = quorvex::createWorkspaceController(&app);
    quorvex::AppEntry entry(controller, &links);
    if (!entry.start())
        return 3;
    QQuickWindow* window = entry.window();
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        std::printf("first-frame-epoch-ms %lld\n", epochMs());
        std::fflush(stdout);
    }, Qt::SingleShotConnection);
    // The signed-out screen has faded in completely (and was drawn on the way).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        QQuickItem* root = findByName(window->contentItem(), QStringLiteral("authScreen"));
        if (root && root->opacity() >= 1.0 && root->scale() >= 1.0) {
            poll.stop();
            std::printf("signed-out-rss-kib %lld\n", residentKiB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll.start(20);
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}

const char* g_self = nullptr;

void BM_ColdStartToFirstFrame(benchmark::State& state)
{
    double rssTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(env);
        const qint64 started = epochMs();
        child.start(QString::fromLocal8Bit(g_self), {QStringLiteral("--child")});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not reach the signed-out phase");
            return;
        }
        double firstFrame = -1;
        double rss = -1;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("first-frame-epoch-ms "))
                firstFrame = double(line.mid(21).toLongLong() - started);
            if (line.startsWith("signed-out-rss-kib "))
                rss = line.mid(19).toDouble();
        }
        state.SetIterationTime(firstFrame / 1000.0);
        rssTotal += rss;
        ++runs;
    }
    state.counters["rss_MiB"] = runs ? rssTotal / runs / 1024.0 : 0;
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    g_self = argv[0];
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
