// The PBX hub load (`fetchPbxHubData`) against the sample service grown to 5,000
// extensions and 1,000 of each other kind, signed in as the super administrator (all
// eleven lists): the time until every list is replaced, against plain parsing of the same
// eleven answers, and the memory the lists hold. The sample service runs as its own
// process (quorvex-sample-service), so its answers are made beside the client, as a real
// service's would be.

#include "bench/bench_support.h"
#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "models/pbx_models.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <memory>

using namespace quorvex;
using bench::waitUntil;

namespace {

constexpr int kExtensions = 5000;
constexpr int kEachOther = 1000;

const QStringList kHubPaths = {
    "/api/extensions", "/api/queues", "/api/dids", "/api/ring-groups", "/api/ivrs", "/api/conferences",
    "/api/recordings", "/api/time-conditions", "/api/outbound-routes", "/api/blacklist", "/api/carrier-trunks"};

size_t heapInUse() { return mallinfo2().uordblks; }

long residentKiB()
{
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

// The sample service process, the controller signed in to it, and the eleven answers as text.
struct Rig {
    QProcess service;
    QuorvexController* controller = nullptr;
    QList<QByteArray> answers;
    double heldMiB = 0;
    QString error;

    bool signIn()
    {
        const auto signInError = QCoro::waitFor(
            controller->login(QStringLiteral("super@sample.quorvex.test"), QStringLiteral("sample-super-1"), false));
        if (signInError || !controller->user())
            return false;
        // The sign-in's refresh loads the hub; wait for it, then let the rest of the refresh
        // (live operations, reports) land.
        const bool loaded = waitUntil(
            [&] { return controller->admin()->extensions().size() == kExtensions && !controller->admin()->pbxHubLoading(); }, 60000);
        waitUntil([] { return false; }, 1000);
        return loaded;
    }

    Rig()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString bulk = QStringLiteral("%1,%2").arg(kExtensions).arg(kEachOther);
        env.insert(QStringLiteral("QUORVEX_SAMPLE_ADMIN_BULK"), bulk);
        service.setProcessEnvironment(env);
        service.start(QStringLiteral(QUORVEX_SAMPLE_SERVICE),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token-seconds"),
                       QStringLiteral("3600")});
        if (!service.waitForStarted(5000)
            || !waitUntil([&] { return service.canReadLine(); }, 10000)) {
            error = QStringLiteral("the sample service did not start");
            return;
        }
        const QByteArray line = service.readLine().trimmed();
        if (!line.startsWith("listening ")) {
            error = QStringLiteral("the sample service said: ") + QString::fromUtf8(line);
            return;
        }
        qputenv("QUORVEX_SERVICE_URL", line.mid(10));
        controller = new QuorvexController(qApp);

        // Memory the lists hold: signed in (the lists loaded) against signed out (emptied).
        if (!signIn()) {
            error = QStringLiteral("sign-in or the first hub load failed");
            return;
        }
        malloc_trim(0);
        const size_t withLists = heapInUse();
        QCoro::waitFor(controller->logout());
        waitUntil([] { return false; }, 1000); // answers in flight land and are dropped
        malloc_trim(0);
        heldMiB = double(qint64(withLists) - qint64(heapInUse())) / (1024.0 * 1024.0);
        if (!signIn()) {
            error = QStringLiteral("the second sign-in failed");
            return;
        }

        // The same eleven answers as text, for the plain parse.
        QNetworkAccessManager network;
        for (const QString& path : kHubPaths) {
            QNetworkRequest request(QUrl(QString::fromUtf8(line.mid(10)) + path));
            request.setRawHeader("Authorization", "Bearer " + controller->user()->token.toUtf8());
            QNetworkReply* reply = network.get(request);
            waitUntil([&] { return reply->isFinished(); }, 10000);
            answers.append(reply->readAll());
            reply->deleteLater();
        }
    }

    ~Rig()
    {
        delete controller;
        service.terminate();
        service.waitForFinished(3000);
    }
};

std::unique_ptr<Rig> g_rig;

Rig& rig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    return *g_rig;
}

void BM_HubLoad(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(r.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QCoro::waitFor(r.controller->admin()->fetchPbxHubData());
        if (r.controller->admin()->extensions().size() != kExtensions || r.controller->admin()->carrierTrunks().size() != kEachOther) {
            state.SkipWithError("a list did not load");
            return;
        }
    }
    state.counters["held_MiB"] = r.heldMiB;
    state.counters["rss_MiB"] = double(residentKiB()) / 1024.0;
}
BENCHMARK(BM_HubLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseOnly(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(r.error.toUtf8().constData());
        return;
    }
    qint64 bytes = 0;
    for (const QByteArray& answer : std::as_const(r.answers))
        bytes += answer.size();
    for (auto _ : state) {
        for (const QByteArray& answer : std::as_const(r.answers)) {
            auto parsed = json::parse(answer);
            benchmark::DoNotOptimize(parsed);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home: the bench signs in and stores nothing of the user's.
    QTemporaryDir home(bench::privateHomeTemplate());
    bench::usePrivateHome(home);
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvex"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rig.reset(); // while the application still runs
    return 0;
}
