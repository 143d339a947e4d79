// The largest list answers of the controller's areas, read while the UI thread's event loop is
// watched: the PBX hub's extensions, the messages inbox's threads and the wallboard's agents,
// at 12,500 and 100,000 rows. The fake service runs on a thread of its own, so its answers are
// made beside the client as a real service's would be. Reported per read: the longest time
// the event loop went without turning (the largest gap between two ticks of a 1 ms precise
// timer, less its interval), from the read's start until its rows are held and notified; the
// read's wall time is the benchmark's time. Aims: a longest gap under 50 ms at 12,500 rows
// and under 100 ms at 100,000.

#include "bench/bench_support.h"
#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/liveops_area.h"
#include "fake-service/fake_service.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace quorvex;
using quorvex::bench::waitUntil;
using quorvex::testing::FakeService;
using quorvex::testing::Reply;

namespace {

// Rows as compact as a real tenant's, so that 100,000 stay within the largest answer read.
Json extensions(int rows)
{
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(100000 + i);
        list.push_back(Json{{"id", "ext_" + n}, {"extension_number", n}, {"caller_id_name", "Staff " + std::to_string(i)},
                            {"status", "active"}, {"tenant_id", "t1"}});
    }
    return list;
}

Json threads(int rows)
{
    Json list = Json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back(Json{{"id", "th_" + std::to_string(i)}, {"channel", i % 2 ? "sms" : "whatsapp"},
                            {"contact_name", "Contact " + std::to_string(i)},
                            {"contact_number", "+1312" + std::to_string(5000000 + i)},
                            {"last_message_preview", "See you at 3"}, {"unread_count", i % 4}});
    return Json{{"threads", list}};
}

Json live(int rows)
{
    Json agents = Json::array();
    for (int i = 0; i < rows; ++i)
        agents.push_back(Json{{"extension", std::to_string(100000 + i)}, {"name", "Agent " + std::to_string(i)},
                              {"status", i % 3 ? "Available" : "On Call"}, {"calls_handled", i % 30}});
    return Json{{"slaPct", 91}, {"agents", agents}};
}

QString jwt()
{
    const auto part = [](const Json& j) {
        return json::dump(j).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(Json{{"alg", "none"}}) + '.' + part(Json{{"sub", "usr_super"}, {"exp", 4102444800}})
                               + ".sig");
}

// The fake service on its own thread, serving lists of `rows` rows.
class ServiceThread {
public:
    explicit ServiceThread(int rows)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        const QByteArray ext = json::dump(extensions(rows));
        const QByteArray inbox = json::dump(threads(rows));
        const QByteArray wallboard = json::dump(live(rows));
        bytes = {{"extensions", ext.size()}, {"threads", inbox.size()}, {"agents", wallboard.size()}};
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_service = new FakeService;
                m_service->on("*", QStringLiteral("/api/*"), Reply::json(404, Json{{"error", "not here"}}));
                const Json user{{"id", "usr_super"}, {"name", "Sam Super"}, {"email", "super@sample.test"},
                                {"role", "super_admin"}, {"tenant_id", "t1"}, {"extension_number", "1001"}};
                m_service->on("POST", QStringLiteral("/api/auth/login"),
                              Reply::json(Json{{"token", jwt().toStdString()}, {"refresh_token", "r"}, {"user", user}}));
                m_service->on("GET", QStringLiteral("/api/extensions"), Reply::text(200, ext, "application/json"));
                m_service->on("GET", QStringLiteral("/api/messages/threads"), Reply::text(200, inbox, "application/json"));
                m_service->on("GET", QStringLiteral("/api/callcenter/live"), Reply::text(200, wallboard, "application/json"));
                m_service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 0}}));
                m_service->start();
                m_base = m_service->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl baseUrl() const { return m_base; }
    std::map<std::string, qsizetype> bytes;

private:
    QThread m_thread;
    QObject m_context;
    FakeService* m_service = nullptr;
    QUrl m_base;
};

struct Rig {
    int rows = 0;
    std::unique_ptr<ServiceThread> service;
    QuorvexController* controller = nullptr;
    QString error;

    explicit Rig(int count)
        : rows(count)
        , service(std::make_unique<ServiceThread>(count))
    {
        qputenv("QUORVEX_SERVICE_URL", service->baseUrl().toString().toUtf8());
        controller = new QuorvexController(qApp);
        const std::optional<QString> signInError = QCoro::waitFor(
            controller->login(QStringLiteral("super@sample.test"), QStringLiteral("pw-1234567890"), false));
        // The sign-in's refresh reads the three lists once; the reads measured come after it.
        if (signInError || !waitUntil([this] { return loaded(); }, 120000))
            error = QStringLiteral("sign-in or the first reads failed");
        waitUntil([] { return false; }, 500);
    }
    ~Rig() { delete controller; }

    bool loaded() const
    {
        return controller->admin()->extensions().size() == rows && !controller->admin()->pbxHubLoading()
            && controller->messageThreads().size() == rows && controller->liveOps()->liveOps().agents.size() == rows;
    }
};

std::map<int, std::unique_ptr<Rig>> g_rigs;

Rig& rig(int rows)
{
    std::unique_ptr<Rig>& made = g_rigs[rows];
    if (!made) {
        g_rigs.clear(); // one service and controller at a time
        g_rigs[rows] = std::make_unique<Rig>(rows);
        return *g_rigs[rows];
    }
    return *made;
}

QCoro::Task<void> runToEnd(std::function<QCoro::Task<void>()> read, bool* finished)
{
    QCoro::Task<void> running = read();
    co_await running;
    *finished = true;
}

// The longest gap between two turns of the event loop while `read` runs, in milliseconds.
double longestGapMs(const std::function<QCoro::Task<void>()>& read)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    bool finished = false;
    QCoro::Task<void> running = runToEnd(read, &finished);
    waitUntil([&finished] { return finished; }, 120000);
    // What the notification started runs in the turn after it too.
    QCoreApplication::processEvents();
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    return std::max<double>(0, double(longest) / 1e6 - 1.0);
}

void measure(benchmark::State& state, const char* list, const std::function<QCoro::Task<void>(QuorvexController&)>& read)
{
    Rig& r = rig(int(state.range(0)));
    if (!r.error.isEmpty()) {
        state.SkipWithError(r.error.toUtf8().constData());
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        const double gap = longestGapMs([&r, &read] { return read(*r.controller); });
        worst = std::max(worst, gap);
        if (!r.loaded()) {
            state.SkipWithError("a list did not load");
            return;
        }
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["answer_MiB"] = double(r.service->bytes[list]) / (1024.0 * 1024.0);
}

void BM_HubExtensions(benchmark::State& state)
{
    measure(state, "extensions", [](QuorvexController& c) { return c.admin()->fetchPbxHubData(); });
}
BENCHMARK(BM_HubExtensions)->Arg(12500)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InboxThreads(benchmark::State& state)
{
    measure(state, "threads", [](QuorvexController& c) { return c.fetchMessageThreads(); });
}
BENCHMARK(BM_InboxThreads)->Arg(12500)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WallboardAgents(benchmark::State& state)
{
    measure(state, "agents", [](QuorvexController& c) { return c.liveOps()->fetchLiveOps(); });
}
BENCHMARK(BM_WallboardAgents)->Arg(12500)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    g_rigs.clear(); // while the application still runs
    return 0;
}
