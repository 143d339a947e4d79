// Memory of the running program around calls, with the call overlay on screen: the
// process's proportional set size (PSS, /proc/self/smaps_rollup) signed in and idle,
// during a video call (test pictures both ways, the overlay showing the remote video and
// the mirrored preview), and after N consecutive audio calls placed through the controller
// (`startOutboundCall`, so the overlay opens and closes with each) to the sample PBX's
// second engine, which answers by itself. The set-up time of each call (place to
// connected) is kept so the first and the last calls can be compared. Growth is given from
// idle (what the program keeps once it has called at all) and from after the first call;
// beside PSS, the heap in use (mallinfo2) and the PSS once the allocator has handed back
// what it holds free (malloc_trim), so memory kept by the allocator's arenas shows apart
// from memory still in use. What piles up per call is the slope of the heap in use (and of
// anonymous memory) over the calls from the 10th on, read before each call: the first
// calls still load what stays for the program's life (plugins, caches, pools).
// Needs kamailio. QUORVEX_BENCH_CALLS sets N (default 100); QUORVEX_BENCH_CALL_HOLD_MS how
// long each call stays up (default 1000); QUORVEX_BENCH_HOLD_SECONDS holds the program that
// long before the audio calls and after them, printing its pid, to attach heaptrack or gdb
// for the calls and look at what stays (heaptrack -p <pid>, then end it in the second hold).

#include "bench/bench_support.h"
#include "bench/call_rig.h"
#include "config/timing.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <malloc.h>

using namespace quorvex;
using bench::Rig;
using bench::waitUntil;
using Clock = std::chrono::steady_clock;

namespace {

// The process's set sizes in kB from /proc/self/smaps_rollup; 0 when the kernel does not
// say. PSS shares each mapped page among the processes that map it, so it moves when other
// programs using the same libraries start or end; USS (private pages) does not, but like
// PSS it counts the clean pages of libraries only this process maps (App's), which the
// kernel drops and reads again as the machine's memory runs short. Anonymous memory (heap,
// stacks, the renderer's and the media's buffers) moves only with what the program does.
struct SetSizes {
    double pss = 0;
    double uss = 0;
    double anon = 0;
};

SetSizes setSizesKb()
{
    SetSizes sizes;
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return sizes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Pss:")
            sizes.pss = parts[1].toDouble();
        else if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
            sizes.uss += parts[1].toDouble();
        else if (parts[0] == "Anonymous:")
            sizes.anon = parts[1].toDouble();
    }
    return sizes;
}

double pssKb() { return setSizesKb().pss; }
double ussKb() { return setSizesKb().uss; }
double anonKb() { return setSizesKb().anon; }

// Bytes in use on the heap (small blocks and mapped ones), in kB.
double heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

// The least-squares slope of `values` against their index: what each step adds.
double slope(const QList<double>& values)
{
    const qsizetype n = values.size();
    if (n < 2)
        return 0;
    double meanX = 0;
    double meanY = 0;
    for (qsizetype i = 0; i < n; ++i) {
        meanX += double(i);
        meanY += values[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxy = 0;
    double sxx = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxy += (double(i) - meanX) * (values[i] - meanY);
        sxx += (double(i) - meanX) * (double(i) - meanX);
    }
    return sxy / sxx;
}

void hold(const char* where)
{
    const int seconds = qEnvironmentVariableIntValue("QUORVEX_BENCH_HOLD_SECONDS");
    if (seconds <= 0)
        return;
    std::fprintf(stderr, "bench_call_memory: pid %lld %s, held %d s\n", qint64(QCoreApplication::applicationPid()),
                 where, seconds);
    waitUntil([] { return false; }, seconds * 1000);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<Rig> g_rig;

// Before each reading: the service in this process records every request it answers (about
// 60 a call), which is the test double's memory, not the program's; and the QML engine's
// garbage (the JavaScript objects of rows and texts let go, with the bindings they hold) is
// collected, which the engine does by itself only after some more allocations, so the
// readings show what the program keeps rather than where the collector stands.
void settle(Rig& r)
{
    r.service.clearRequests();
    if (QQuickWindow* window = r.entry->window())
        qmlEngine(window)->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One call placed the way the user places it; the place-to-connected time in ms, or -1.
double placeConnectedMs(Rig& r, bool video, int holdMs)
{
    const int ended = r.calleeEnded;
    const auto t0 = Clock::now();
    r.controller->startOutboundCall(QStringLiteral("1001"), std::nullopt, video);
    if (!waitUntil([&] { return r.controller->call()->callConnected(); }, 10000))
        return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    waitUntil([] { return false; }, holdMs);
    r.controller->hangupCall();
    waitUntil([&] { return r.calleeEnded > ended && !r.controller->call()->activeCall(); }, 5000);
    return ms;
}

void BM_CallMemory(benchmark::State& state)
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    Rig& r = *g_rig;
    if (!r.ok) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    const int calls = qEnvironmentVariableIsSet("QUORVEX_BENCH_CALLS") ? qEnvironmentVariableIntValue("QUORVEX_BENCH_CALLS") : 100;
    const int holdMs = qEnvironmentVariableIsSet("QUORVEX_BENCH_CALL_HOLD_MS") ? qEnvironmentVariableIntValue("QUORVEX_BENCH_CALL_HOLD_MS") : 1000;
    for (auto _ : state) {
        waitUntil([] { return false; }, 2000); // the sign-in's reads land
        settle(r);
        const double idle = pssKb();
        const double idleUss = ussKb();
        const double idleAnon = anonKb();
        const double idleHeap = heapInUseKb();

        // A video call, the overlay showing both pictures.
        r.calleeAnswersWithVideo = true;
        const int ended = r.calleeEnded;
        r.controller->startOutboundCall(QStringLiteral("1001"), std::nullopt, true);
        if (!waitUntil([&] { return r.controller->call()->callConnected(); }, 10000)) {
            state.SkipWithError("the video call did not connect");
            return;
        }
        waitUntil([] { return false; }, 5000); // pictures flow
        const double duringVideo = pssKb();
        r.controller->hangupCall();
        waitUntil([&] { return r.calleeEnded > ended && !r.controller->call()->activeCall(); }, 5000);
        r.calleeAnswersWithVideo = false;

        // Consecutive audio calls; the first one pays for what stays for the program's life.
        hold("before the audio calls");
        QList<double> setUp;
        QList<double> heapBefore; // the heap in use before each call, in kB
        QList<double> anonBefore;
        double afterFirst = 0;
        double afterFirstHeap = 0;
        double afterFirstUss = 0;
        double afterFirstAnon = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) {
            settle(r);
            heapBefore << heapInUseKb();
            anonBefore << anonKb();
            const double ms = placeConnectedMs(r, false, holdMs);
            if (ms < 0) {
                state.SkipWithError(qPrintable(QStringLiteral("call %1 did not connect").arg(i + 1)));
                return;
            }
            setUp << ms;
            if (i == 0) {
                waitUntil([] { return false; }, 500);
                settle(r);
                afterFirst = pssKb();
                afterFirstUss = ussKb();
                afterFirstAnon = anonKb();
                afterFirstHeap = heapInUseKb();
            }
        }
        waitUntil([] { return false; }, 2000); // what the last call left goes
        settle(r);
        const double afterAll = pssKb();
        const double afterAllUss = ussKb();
        const double afterAllAnon = anonKb();
        const double afterAllHeap = heapInUseKb();
        hold("after the audio calls");
        malloc_trim(0);
        const double afterAllTrimmed = pssKb();
        // From the 10th call on (all of them when there are fewer than 20).
        const qsizetype from = calls >= 20 ? 9 : 0;
        const int edge = std::min<int>(10, int(setUp.size()));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["pss_idle_MB"] = idle / 1024;
        state.counters["pss_video_MB"] = duringVideo / 1024;
        state.counters["pss_after_first_MB"] = afterFirst / 1024;
        state.counters["pss_after_all_MB"] = afterAll / 1024;
        state.counters["growth_MB"] = (afterAll - afterFirst) / 1024;
        state.counters["growth_from_idle_MB"] = (afterAll - idle) / 1024;
        state.counters["pss_after_all_trimmed_MB"] = afterAllTrimmed / 1024;
        state.counters["uss_idle_MB"] = idleUss / 1024;
        state.counters["uss_growth_MB"] = (afterAllUss - afterFirstUss) / 1024;
        state.counters["uss_growth_from_idle_MB"] = (afterAllUss - idleUss) / 1024;
        state.counters["anon_idle_MB"] = idleAnon / 1024;
        state.counters["anon_growth_MB"] = (afterAllAnon - afterFirstAnon) / 1024;
        state.counters["anon_growth_from_idle_MB"] = (afterAllAnon - idleAnon) / 1024;
        state.counters["heap_idle_MB"] = idleHeap / 1024;
        state.counters["heap_growth_MB"] = (afterAllHeap - afterFirstHeap) / 1024;
        state.counters["heap_growth_from_idle_MB"] = (afterAllHeap - idleHeap) / 1024;
        state.counters["heap_per_call_from_10th_kB"] = slope(heapBefore.mid(from));
        state.counters["anon_per_call_from_10th_kB"] = slope(anonBefore.mid(from));
        state.counters["calls"] = calls;
        state.counters["setup_first10_ms"] = median(setUp.mid(0, edge));
        state.counters["setup_last10_ms"] = median(setUp.mid(setUp.size() - edge));
    }
}
BENCHMARK(BM_CallMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runCallBenchmarks(argc, argv, [] { g_rig.reset(); });
}
