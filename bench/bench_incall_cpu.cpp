// Process CPU while a call is connected and the call's state is published, with the
// application's QML root shown signed in. One process holds: the sample tenant (the fake
// service, in-process), the real controller signed in against it, the App's root window
// on the offscreen software renderer, the sample tenant's Kamailio on 127.0.0.1, and a call
// with WebRTC media on loopback between the controller's own engine (the agent's 1002,
// registered by the controller itself) and a second engine (1001) that answers by itself. While the call runs, a one-second tick (the call timer) and a
// two-second quality sample are published:
// - quiet: not at all (the call and the window alone);
// - changed: the way the controller published them before its areas notified apart:
//   every property notification of the controller fires, with changed();
// - callState: through the controller's `call` (CallState) alone.
// Reports the process CPU (getrusage) per variant as percent of one core, and the main
// thread's CPU spent inside the publishing calls (the bindings they re-evaluate) per
// publication. Needs kamailio. QUORVEX_BENCH_INCALL_SECONDS sets the window (default 30).

#include "bench/bench_support.h"
#include "bench/call_rig.h"
#include "config/timing.h"
#include "controller/api_service.h"
#include "main/app_entry.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_service.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"
#include "sip-server/kamailio_server.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <set>

using namespace quorvex;
using bench::Rig;
using bench::waitUntil;
using Clock = std::chrono::steady_clock;

namespace {

enum class Publish { Quiet, Changed, CallState };

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Every signal the controller's properties notify through, and changed(): what one
// `changed()` reached when all properties notified on it.
QList<QMetaMethod> everyNotification(const QObject* controller)
{
    const QMetaObject* meta = controller->metaObject();
    std::set<int> indices;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            indices.insert(property.notifySignalIndex());
    }
    indices.insert(meta->indexOfSignal("changed()"));
    QList<QMetaMethod> out;
    for (const int index : indices)
        out << meta->method(index);
    return out;
}

std::unique_ptr<Rig> g_rig;

Rig& rig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    return *g_rig;
}

void BM_InCallCpu(benchmark::State& state, Publish publish, bool overlay)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    const int seconds = qEnvironmentVariableIsSet("QUORVEX_BENCH_INCALL_SECONDS")
                            ? qEnvironmentVariableIntValue("QUORVEX_BENCH_INCALL_SECONDS")
                            : 30;
    const QList<QMetaMethod> notifications = everyNotification(r.controller);
    CallState* call = r.controller->call();
    for (auto _ : state) {
        // Placed as the user places it, the call overlay opens over the workspace.
        bool connected = false;
        if (overlay) {
            const int before = r.calleeConnected;
            r.controller->startOutboundCall(QStringLiteral("1001"));
            connected = waitUntil([&] { return call->callConnected() && r.calleeConnected > before; }, 10000);
        } else {
            connected = r.call();
        }
        if (!connected) {
            state.SkipWithError("the call failed");
            return;
        }
        waitUntil([] { return false; }, 1000); // media settles

        int tick = 0;
        int publications = 0;
        double publishing = 0;
        const auto published = [&](const std::function<void()>& work) {
            const double t0 = threadCpuSeconds();
            work();
            publishing += threadCpuSeconds() - t0;
            ++publications;
        };
        const auto everything = [&] {
            for (const QMetaMethod& signal : notifications)
                signal.invoke(r.controller, Qt::DirectConnection);
        };
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++tick;
            if (publish == Publish::Quiet)
                return;
            published([&] {
                call->setCallSeconds(tick);
                if (publish == Publish::Changed)
                    everything();
            });
        });
        QTimer quality;
        QObject::connect(&quality, &QTimer::timeout, [&] {
            if (publish == Publish::Quiet)
                return;
            published([&] {
                call->setCallQualitySample(CallQualitySample::fromStats(
                    QStringLiteral("opus"), QStringLiteral("udp"), {}, {}, {}, {}, 1.0 + tick % 7, 0.1 * (tick % 3),
                    20.0 + tick % 11));
                if (publish == Publish::Changed)
                    everything();
            });
        });

        const double cpu0 = processCpuSeconds();
        const auto t0 = Clock::now();
        ticker.start(1000);
        quality.start(2000);
        waitUntil([] { return false; }, seconds * 1000);
        ticker.stop();
        quality.stop();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = processCpuSeconds() - cpu0;
        if (overlay) {
            const int ended = r.calleeEnded;
            r.controller->hangupCall();
            waitUntil([&] { return r.calleeEnded > ended && !call->activeCall(); }, 5000);
        } else {
            r.hangUp();
        }
        call->endSession();
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["publish_us"] = publications ? 1e6 * publishing / publications : 0.0;
        state.counters["publications"] = publications;
    }
}
BENCHMARK_CAPTURE(BM_InCallCpu, quiet, Publish::Quiet, false)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InCallCpu, changed, Publish::Changed, false)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InCallCpu, callState, Publish::CallState, false)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
// The same call with the call overlay shown over the workspace shell.
BENCHMARK_CAPTURE(BM_InCallCpu, overlayQuiet, Publish::Quiet, true)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InCallCpu, overlayCallState, Publish::CallState, true)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runCallBenchmarks(argc, argv, [] { g_rig.reset(); });
}
