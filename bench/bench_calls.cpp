// Calls on loopback through a real Kamailio, two engines with real WebRTC media in one
// process; the far engine answers by itself.
// - set-up: makeCall to the INVITE's arrival at the far engine (on the wire, plus a
//   loopback hop through Kamailio), the INVITE's arrival to the far engine's 200 OK
//   (auto-answer), and makeCall to the caller's connected callback;
// - first audio: makeCall to the callee's first rendered audio, the caller speaking;
// - mouth-to-ear: a tone burst switched on at the caller's source, timed until the
//   callee's sink renders it (after its clock sync, so playout delay counts);
// - CPU of the process while one call runs (both ends, so about twice one end's).
// The controller's path, against the sample tenant (served in-process) and its Kamailio:
// - sign-in to registered, and the credentials' answer to registered;
// - answerIncomingCall to the call's media connected;
// - startOutboundCall to the far end's INVITE and to connected (the far end answers by itself).
// Needs kamailio (as the call tests do). QUORVEX_BENCH_CALL_SECONDS sets the CPU window
// (default 30). The microphone captures one packet's worth a buffer, as the devices do
// (the call sets it: 40 ms for Opus).

#include "bench/bench_support.h"
#include "config/timing.h"
#include "controller/api_service.h"
#include "sip-server/kamailio_server.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "sample-service/sample_pbx.h"
#include "sample-service/sample_service.h"
#include "services/sip_engine.h"
#include "services/webrtc_call_media.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <ctime>

using namespace quorvex;
using bench::waitUntil;
using Clock = std::chrono::steady_clock;

namespace {

const QString kDomain = QStringLiteral("quorvex.test");

// A microphone that is silent until the burst is switched on, and a sink that notes
// when the first loud buffer is rendered.
class ClickMediaFactory : public media::MediaElementFactory {
public:
    ~ClickMediaFactory() override
    {
        for (GstElement* gate : m_gates)
            gst_object_unref(gate);
    }
    GstElement* createAudioSource(const QString&) override
    {
        const QByteArray description =
            "audiotestsrc is-live=true wave=sine freq=1000 volume=0.5 ! volume name=gate mute=true";
        GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, nullptr);
        if (bin) {
            // Every microphone made: the spare media of the next call makes one too.
            GstElement* gate = gst_bin_get_by_name(GST_BIN(bin), "gate");
            g_object_set(gate, "mute", gboolean(!m_burst), nullptr);
            m_gates.append(gate);
        }
        return bin;
    }
    GstElement* createVideoSource(const QString&) override
    {
        return gst_parse_bin_from_description("videotestsrc is-live=true", TRUE, nullptr);
    }
    GstElement* createAudioSink(const QString&) override
    {
        GstElement* bin = gst_parse_bin_from_description(
            "audioconvert ! audio/x-raw,format=S16LE ! fakesink name=ear sync=true signal-handoffs=true", TRUE,
            nullptr);
        if (bin) {
            GstElement* ear = gst_bin_get_by_name(GST_BIN(bin), "ear");
            g_signal_connect(ear, "handoff", G_CALLBACK(&ClickMediaFactory::onHandoff), this);
            gst_object_unref(ear);
        }
        return bin;
    }
    QList<media::MediaDeviceInfo> devices(media::MediaDeviceInfo::Kind) override { return {}; }

    // Also for the microphone of the next call.
    void setBurst(bool on)
    {
        m_burst = on;
        for (GstElement* gate : m_gates)
            g_object_set(gate, "mute", gboolean(!on), nullptr);
    }
    // Waits for the next loud buffer from now on.
    void arm()
    {
        m_heardAt.store(0);
        m_armed.store(true);
    }
    qint64 heardAtNs() const { return m_heardAt.load(); }

private:
    static void onHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data)
    {
        auto* self = static_cast<ClickMediaFactory*>(data);
        if (!self->m_armed.load())
            return;
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        int peak = 0;
        for (gsize i = 0; i < map.size / 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        gst_buffer_unmap(buffer, &map);
        if (peak > 3000) {
            self->m_heardAt.store(Clock::now().time_since_epoch().count());
            self->m_armed.store(false);
        }
    }

    QList<GstElement*> m_gates;
    bool m_burst = false;
    std::atomic<bool> m_armed{false};
    std::atomic<qint64> m_heardAt{0};
};

// Just the event loop for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Phone {
    QString ext;
    std::shared_ptr<ClickMediaFactory> elements = std::make_shared<ClickMediaFactory>();
    std::unique_ptr<SipEngine> engine;
    int connected = 0;
    int ended = 0;
    bool autoAnswer = false;
    Clock::time_point incomingAt; // the last INVITE's arrival
    Clock::time_point connectedAt;

    explicit Phone(QString e)
        : ext(std::move(e))
    {
        SipEngineCallbacks cb;
        cb.onCallConnected = [this](const QString&) {
            if (connected++ == ended * 2)  // accepted and confirmed both report; the first counts
                connectedAt = Clock::now();
        };
        cb.onCallEnded = [this](const QString&, const QString&, bool) { ++ended; };
        cb.onIncomingCall = [this](const QString&, const QString&, const QString&) {
            incomingAt = Clock::now();
            if (autoAnswer)
                QTimer::singleShot(0, engine.get(), [this] { engine->answerIncoming(false); });
        };
        engine = std::make_unique<SipEngine>(cb);
        engine->setMediaFactory(
            std::make_shared<WebRtcCallMediaFactory>(elements, QStringList{QStringLiteral("127.0.0.1")}));
    }
};

// One server and two registered engines for the whole run.
struct Rig {
    std::unique_ptr<sipserver::KamailioServer> server;
    std::unique_ptr<Phone> caller;
    std::unique_ptr<Phone> callee;
    bool ok = false;

    Rig()
    {
        if (!sipserver::KamailioServer::available() || !media::MediaRuntime::checkRequirements().isEmpty())
            return;
        media::MediaRuntime::prepareCertificate();  // as the application does at start
        sipserver::KamailioOptions options;
        options.users = {{QStringLiteral("1001"), QStringLiteral("secret-1001")}, {QStringLiteral("1002"), QStringLiteral("secret-1002")}};
        options.domain = kDomain;
        server = std::make_unique<sipserver::KamailioServer>(options);
        if (!server->start())
            return;
        caller = std::make_unique<Phone>(QStringLiteral("1001"));
        callee = std::make_unique<Phone>(QStringLiteral("1002"));
        callee->autoAnswer = true;
        for (Phone* p : {caller.get(), callee.get()}) {
            SipRegistrationConfig c;
            c.domain = kDomain;
            c.extension = p->ext;
            c.password = QStringLiteral("secret-") + p->ext;
            c.wssUrl = server->wsUrl();
            c.settings.echoCancellation = c.settings.noiseSuppression = c.settings.autoGainControl = false;
            QCoro::waitFor(p->engine->connectAndRegister(c));
        }
        ok = waitUntil([&] { return caller->engine->isRegistered() && callee->engine->isRegistered(); }, 5000);
        settle();
    }
    ~Rig()
    {
        for (Phone* p : {caller.get(), callee.get()}) {
            if (p)
                QCoro::waitFor(p->engine->disconnect());
        }
    }
    static void settle() { waitUntil([] { return false; }, 300); }

    struct SetUp {
        double invite = 0;     // makeCall to the INVITE at the far engine, seconds
        double answer = 0;     // the INVITE there to its 200 OK
        double connected = 0;  // makeCall to the caller's connected
    };
    // Places a call and waits for both ends to report it connected.
    std::optional<SetUp> call()
    {
        const int before = caller->connected;
        const int calleeBefore = callee->connected;
        const auto t0 = Clock::now();
        const bool sent = QCoro::waitFor(caller->engine->makeCall(QStringLiteral("1002"), false));
        if (!sent || !waitUntil([&] { return caller->connected > before; }, 10000))
            return std::nullopt;
        if (!waitUntil([&] { return callee->connected > calleeBefore; }, 5000))
            return std::nullopt;
        const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
        return SetUp{seconds(callee->incomingAt - t0), seconds(callee->connectedAt - callee->incomingAt),
                     seconds(caller->connectedAt - t0)};
    }
    bool hangUp()
    {
        const int a = caller->ended, b = callee->ended;
        caller->engine->hangup();
        return waitUntil([&] { return caller->ended > a && callee->ended > b; }, 5000);
    }
};

std::unique_ptr<Rig> g_rig;

Rig& rig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    return *g_rig;
}

// One set-up figure of each call, as the iteration's time.
void runCalls(benchmark::State& state, double Rig::SetUp::*figure)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("kamailio or media elements missing");
        return;
    }
    for (auto _ : state) {
        const auto setUp = r.call();
        if (!setUp || !r.hangUp()) {
            state.SkipWithError("the call failed");
            return;
        }
        state.SetIterationTime((*setUp).*figure);
        waitUntil([] { return false; }, 100);
    }
}

void BM_MakeCallToInvite(benchmark::State& state) { runCalls(state, &Rig::SetUp::invite); }
void BM_InviteToAnswer(benchmark::State& state) { runCalls(state, &Rig::SetUp::answer); }
void BM_MakeCallToConnected(benchmark::State& state) { runCalls(state, &Rig::SetUp::connected); }
BENCHMARK(BM_MakeCallToInvite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_InviteToAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_MakeCallToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

// makeCall to the callee's first rendered audio, the caller speaking from the start:
// set-up, ICE checks, DTLS, the first packets through the jitter buffer.
void BM_MakeCallToFirstAudio(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("kamailio or media elements missing");
        return;
    }
    for (auto _ : state) {
        r.caller->elements->setBurst(true);
        r.callee->elements->arm();
        const auto t0 = Clock::now();
        const bool placed = r.call().has_value();
        const bool heard = placed && waitUntil([&] { return r.callee->elements->heardAtNs() != 0; }, 5000);
        r.caller->elements->setBurst(false);
        if (!heard || !r.hangUp()) {
            state.SkipWithError("no audio arrived");
            return;
        }
        const Clock::time_point t1{Clock::duration(r.callee->elements->heardAtNs())};
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        waitUntil([] { return false; }, 100);
    }
}
BENCHMARK(BM_MakeCallToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_MouthToEar(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok || !r.call()) {
        state.SkipWithError("the call failed");
        return;
    }
    // Let the jitter buffers settle first.
    waitUntil([] { return false; }, 1500);
    for (auto _ : state) {
        r.callee->elements->arm();
        const auto t0 = Clock::now();
        r.caller->elements->setBurst(true);
        const bool heard = waitUntil([&] { return r.callee->elements->heardAtNs() != 0; }, 3000);
        r.caller->elements->setBurst(false);
        if (!heard) {
            state.SkipWithError("the burst never arrived");
            break;
        }
        const Clock::time_point t1{Clock::duration(r.callee->elements->heardAtNs())};
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        waitUntil([] { return false; }, 400);  // silence again before the next burst
    }
    r.hangUp();
}
BENCHMARK(BM_MouthToEar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

void BM_CallCpu(benchmark::State& state)
{
    Rig& r = rig();
    const int seconds = qEnvironmentVariableIsSet("QUORVEX_BENCH_CALL_SECONDS")
                            ? qEnvironmentVariableIntValue("QUORVEX_BENCH_CALL_SECONDS")
                            : 30;
    for (auto _ : state) {
        if (!r.ok || !r.call()) {
            state.SkipWithError("the call failed");
            return;
        }
        r.caller->elements->setBurst(true);  // audio both ways as in a conversation
        r.callee->elements->setBurst(true);
        waitUntil([] { return false; }, 1000);
        const double cpu0 = processCpuSeconds();
        const auto t0 = Clock::now();
        runFor(seconds * 1000);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = processCpuSeconds() - cpu0;
        r.caller->elements->setBurst(false);
        r.callee->elements->setBurst(false);
        r.hangUp();
        state.SetIterationTime(wall);
        // Percent of one core; the process runs both ends of the call.
        state.counters["cpu_pct_both_ends"] = 100.0 * cpu / wall;
        state.counters["cpu_pct_per_end"] = 50.0 * cpu / wall;
    }
}
BENCHMARK(BM_CallCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The controller against the sample tenant and its own Kamailio, with a second engine (the
// administrator's 1001) that calls it.
struct ControllerRig {
    testing::FakeService service;
    sample::SampleState tenant;
    std::unique_ptr<sipserver::KamailioServer> server;
    QuorvexController* controller = nullptr;
    std::unique_ptr<Phone> caller;
    Clock::time_point credentialsAnsweredAt;
    bool ok = false;

    ControllerRig()
    {
        if (!sipserver::KamailioServer::available() || !media::MediaRuntime::checkRequirements().isEmpty())
            return;
        media::MediaRuntime::prepareCertificate();
        server = std::make_unique<sipserver::KamailioServer>(sample::samplePbxOptions());
        if (!server->start())
            return;
        tenant.accessTokenSeconds = 3600;
        tenant.sipServer = Json{{"wss_url", server->wsUrl().toStdString()}, {"stun_url", server->stunUrl().toStdString()}};
        for (const auto& [name, install] : sample::areas())
            install(service, tenant);
        if (!service.start())
            return;
        // Noted as the service answers the controller's credentials request.
        QObject::connect(&service, &testing::FakeService::requestReceived, &service,
                         [this](const testing::RecordedRequest& r) {
                             if (r.path == QLatin1String("/api/mobile/me/sip-credentials"))
                                 credentialsAnsweredAt = Clock::now();
                         });
        qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
        controller = new QuorvexController(qApp);
        controller->sipEngine()->setMediaFactory(std::make_shared<WebRtcCallMediaFactory>(
            std::make_shared<ClickMediaFactory>(), QStringList{QStringLiteral("127.0.0.1")}));
        SoftphoneSettings plain = controller->softphoneSettings();
        plain.echoCancellation = plain.noiseSuppression = plain.autoGainControl = false;
        QCoro::waitFor(controller->updateSoftphoneSettings(plain));

        caller = std::make_unique<Phone>(QStringLiteral("1001"));
        SipRegistrationConfig c;
        c.domain = server->domain();
        c.extension = caller->ext;
        c.password = server->options().users.value(caller->ext);
        c.wssUrl = server->wsUrl();
        c.settings = plain;
        QCoro::waitFor(caller->engine->connectAndRegister(c));
        ok = waitUntil([&] { return caller->engine->isRegistered(); }, 5000);
    }
    ~ControllerRig()
    {
        if (caller)
            QCoro::waitFor(caller->engine->disconnect());
        if (controller)
            QCoro::waitFor(controller->logout());
        delete controller;
    }

    bool signIn()
    {
        const auto error = QCoro::waitFor(controller->login(QStringLiteral("agent@sample.quorvex.test"),
                                                            QStringLiteral("sample-agent-1"), false));
        return !error && waitUntil([&] { return controller->sipStatus() == SipRegStatus::registered; }, 5000);
    }
    void signOut()
    {
        QCoro::waitFor(controller->logout());
        waitUntil([] { return false; }, 50);
    }
};

void BM_ControllerSignInToRegistered(benchmark::State& state)
{
    ControllerRig r;
    if (!r.ok) {
        state.SkipWithError("kamailio or media elements missing");
        return;
    }
    std::vector<double> afterCredentials;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!r.signIn()) {
            state.SkipWithError("the softphone did not register");
            return;
        }
        const auto registeredAt = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(registeredAt - t0).count());
        afterCredentials.push_back(std::chrono::duration<double, std::milli>(registeredAt - r.credentialsAnsweredAt).count());
        r.signOut();
    }
    std::sort(afterCredentials.begin(), afterCredentials.end());
    state.counters["credentials_to_registered_ms_median"] = afterCredentials[afterCredentials.size() / 2];
}
BENCHMARK(BM_ControllerSignInToRegistered)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_ControllerAnswerToConnected(benchmark::State& state)
{
    ControllerRig r;
    if (!r.ok || !r.signIn()) {
        state.SkipWithError("kamailio, media elements or the registration missing");
        return;
    }
    CallState* call = r.controller->call();
    for (auto _ : state) {
        const int ended = r.caller->ended;
        if (!QCoro::waitFor(r.caller->engine->makeCall(QStringLiteral("1002"), false))
            || !waitUntil([&] { return call->incomingCallAlert().has_value(); }, 5000)) {
            state.SkipWithError("the call did not ring");
            return;
        }
        const auto t0 = Clock::now();
        r.controller->answerIncomingCall();
        if (!waitUntil([&] { return call->callConnected(); }, 10000)) {
            state.SkipWithError("the call did not connect");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        r.caller->engine->hangup();
        waitUntil([&] { return r.caller->ended > ended && !call->activeCall(); }, 5000);
        waitUntil([] { return false; }, 100);
    }
}
BENCHMARK(BM_ControllerAnswerToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_ControllerPlaceToConnected(benchmark::State& state)
{
    ControllerRig r;
    if (!r.ok || !r.signIn()) {
        state.SkipWithError("kamailio, media elements or the registration missing");
        return;
    }
    r.caller->autoAnswer = true;
    CallState* call = r.controller->call();
    std::vector<double> toInvite;
    for (auto _ : state) {
        const int ended = r.caller->ended;
        const Clock::time_point before = r.caller->incomingAt;
        const auto t0 = Clock::now();
        r.controller->startOutboundCall(QStringLiteral("1001"));
        if (!waitUntil([&] { return call->callConnected(); }, 10000) || r.caller->incomingAt == before) {
            state.SkipWithError("the call did not connect");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        toInvite.push_back(std::chrono::duration<double, std::milli>(r.caller->incomingAt - t0).count());
        r.controller->hangupCall();
        waitUntil([&] { return r.caller->ended > ended && !call->activeCall(); }, 5000);
        waitUntil([] { return false; }, 100);
    }
    std::sort(toInvite.begin(), toInvite.end());
    state.counters["to_invite_ms_median"] = toInvite[toInvite.size() / 2];
}
BENCHMARK(BM_ControllerPlaceToConnected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Timing::reset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rig.reset();  // hang up and unregister while the application still runs
    return 0;
}
