// The operations pages under load. The wallboard with a snapshot of 500 agents, 200
// waiting callers and 300 outbound calls, refreshed with a snapshot in which ten rows
// changed: reading the answers (what the controller does), applying the snapshot to the
// page's models (what a notification does), and that plus the frame drawn with the real
// page (LiveOpsTab.qml, offscreen, software renderer). The drawn case also counts the row
// delegates the page made again (none should be: only the changed rows are updated) and
// the rows the models reported changed. The dashboard's first frame is timed with every
// request of its refresh left unanswered: it must not wait for them.

#include "controller/api_service.h"
#include "models/live_ops_models.h"
#include "screens/ops/live_ops_tab_state.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/screen_bench_main.h"

using namespace quorvex;

namespace {

constexpr int kAgents = 500;
constexpr int kWaiting = 200;
constexpr int kOutbound = 300;

const char* const kStatuses[] = {"available", "on_call_inbound", "on_call_outbound", "on_break", "offline"};
const char* const kQueues[] = {"Front Desk", "Appointments", "Billing & Insurance", "Emergency Dental Line"};

Json bigLiveAnswer()
{
    Json live = Json::object();
    live["slaPct"] = 91.4;
    live["asrPct"] = 84.2;
    live["avgQueueWaitSec"] = 48;
    live["slaThresholdSec"] = 45;
    Json breaches = Json::array();
    for (int i = 0; i < 12; ++i)
        breaches.push_back(Json{{"caller", "+1312555" + std::to_string(2000 + i)},
                                {"queue", kQueues[i % 4]},
                                {"wait_sec", 50 + i * 9},
                                {"severity", i % 3 ? "warning" : "critical"}});
    live["slaBreaches"] = breaches;
    Json inbound = Json::array();
    for (int i = 0; i < kWaiting; ++i)
        inbound.push_back(Json{{"uuid", "in-" + std::to_string(i)},
                               {"caller", "+1773555" + std::to_string(1000 + i)},
                               {"callee", "500"},
                               {"queue_name", kQueues[i % 4]},
                               {"agent_ext", "Unassigned"},
                               {"state", "waiting"},
                               {"duration_sec", 5 + i % 120},
                               {"priority", i % 17 == 0 ? "VIP" : "NORMAL"}});
    live["inboundCalls"] = inbound;
    Json outbound = Json::array();
    for (int i = 0; i < kOutbound; ++i)
        outbound.push_back(Json{{"uuid", "out-" + std::to_string(i)},
                                {"caller", std::to_string(2000 + i)},
                                {"callee", "+1800555" + std::to_string(1000 + i)},
                                {"trunk", i % 2 ? "Telnyx Primary" : "Bandwidth Backup"},
                                {"agent_ext", std::to_string(2000 + i)},
                                {"state", "talking"},
                                {"duration_sec", 30 + i}});
    live["outboundCalls"] = outbound;
    Json agents = Json::array();
    for (int i = 0; i < kAgents; ++i)
        agents.push_back(Json{{"extension_number", std::to_string(2000 + i)},
                              {"name", "Agent " + std::to_string(i)},
                              {"department", kQueues[i % 4]},
                              {"status", kStatuses[i % 5]},
                              {"active_target", i % 5 == 1 ? "+17735550118" : ""},
                              {"calls_handled", i % 30}});
    live["agents"] = agents;
    return live;
}

LiveOpsSnapshot bigSnapshot()
{
    const Json live = bigLiveAnswer();
    return LiveOpsSnapshot::fromJson(&live, nullptr, 1, kAgents);
}

// Where the controllers made next send their requests.
void serviceAt(quint16 port)
{
    qputenv("QUORVEX_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
}

// The snapshot with ten rows changed: three agents change presence, four waits and three
// calls grow a second, spread over the lists.
LiveOpsSnapshot tenChanged(LiveOpsSnapshot s, int round)
{
    const QString statuses[] = {QStringLiteral("Available"), QStringLiteral("Paused"), QStringLiteral("On Call (Inbound)")};
    for (int i = 0; i < 3; ++i) {
        AgentPresence& a = s.agents[(round * 37 + i * 151) % kAgents];
        a = a.copyWith(statuses[(round + i) % 3], QString());
    }
    for (int i = 0; i < 4; ++i)
        s.inboundCalls[(round * 13 + i * 47) % kWaiting].durationSec += 1 + round;
    for (int i = 0; i < 3; ++i)
        s.outboundCalls[(round * 29 + i * 97) % kOutbound].durationSec += 1 + round;
    return s;
}

void BM_ReadAnswer(benchmark::State& state)
{
    const Json live = bigLiveAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(LiveOpsSnapshot::fromJson(&live, nullptr, 1, kAgents));
    state.SetLabel("500 agents, 200 waiting, 300 outbound");
}
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMillisecond);

void BM_ApplyTenChanged(benchmark::State& state)
{
    LiveOpsTabState page;
    const LiveOpsSnapshot base = bigSnapshot();
    page.applySnapshot(base);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const LiveOpsSnapshot next = tenChanged(base, ++round);
        state.ResumeTiming();
        page.applySnapshot(next);
    }
    state.SetLabel("models only");
}
BENCHMARK(BM_ApplyTenChanged)->Unit(benchmark::kMillisecond);

// The page made by the real QML file over a controller that is signed out and whose
// requests are refused at once, so only what the benchmark applies changes the page.
struct WallboardPage {
    QQmlEngine engine;
    QuorvexController* controller = nullptr;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    LiveOpsTabState* page = nullptr;

    bool make(int width, int height)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        serviceAt(1); // nothing listens there
        controller = new QuorvexController(qApp);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvex\n"
                          "Window { id: w; visible: true; required property QuorvexController controller\n"
                          " LiveOpsTab { anchors.fill: parent; controller: w.controller } }",
                          QUrl::fromLocalFile(QStringLiteral("bench_live_ops.qml")));
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        if (!window)
            return false;
        window->resize(width, height);
        page = window->findChild<LiveOpsTabState*>();
        // The page's own first fetch fails at once (nothing listens); then the snapshot is
        // ours. Paused, the poll fetches nothing: a failed fetch would notify, and the page
        // would read the controller's placeholder back over the benchmark's snapshot.
        if (!page || !bench::waitUntil([this] { return !page->fetching(); }, 5000))
            return false;
        page->toggleAutoRefresh();
        return true;
    }
    // The row delegates in the scene (a view's delegates are children of its content item
    // in the scene, not in the object tree).
    QSet<QQuickItem*> rows() const
    {
        QSet<QQuickItem*> out;
        const QStringList names{QStringLiteral("agentRow"), QStringLiteral("inboundCall"), QStringLiteral("outboundCall")};
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (names.contains(item->objectName()))
                out.insert(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }
};

void drawnApply(benchmark::State& state, qreal scrollTo)
{
    WallboardPage w;
    if (!w.make(1180, 860)) {
        state.SkipWithError("the page did not come up");
        return;
    }
    const LiveOpsSnapshot base = bigSnapshot();
    w.page->applySnapshot(base);
    if (auto* scroll = w.window->findChild<QQuickItem*>(QStringLiteral("liveOpsScroll")))
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() * scrollTo);
    // Laid out and drawn, with one change applied, before the rows are counted: the first
    // frames still place the views under the scrolled page.
    for (int warm = 0; warm < 2; ++warm) {
        QCoreApplication::processEvents();
        w.window->grabWindow();
        w.page->applySnapshot(tenChanged(base, warm));
    }
    QCoreApplication::processEvents();
    w.window->grabWindow();
    const QSet<QQuickItem*> before = w.rows();
    qint64 changedRows = 0;
    for (RecordListModel* model : {w.page->agents(), w.page->inboundCalls(), w.page->outboundCalls()})
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&changedRows](const QModelIndex& a, const QModelIndex& b) { changedRows += b.row() - a.row() + 1; });
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const LiveOpsSnapshot next = tenChanged(base, ++round % 2);
        state.ResumeTiming();
        w.page->applySnapshot(next);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.window->grabWindow());
    }
    const QSet<QQuickItem*> after = w.rows();
    state.counters["rows_shown"] = double(after.size());
    state.counters["rows_made_again"] = double((after - before).size());
    state.counters["rows_changed_per_apply"] = double(changedRows) / double(state.iterations());
    state.SetLabel("models and frame, 1180 x 860");
}

void BM_DrawnApplyTop(benchmark::State& state) { drawnApply(state, 0); }
BENCHMARK(BM_DrawnApplyTop)->Unit(benchmark::kMillisecond);
// Scrolled into the presence board, where the changed agents are.
void BM_DrawnApplyAgents(benchmark::State& state) { drawnApply(state, 0.7); }
BENCHMARK(BM_DrawnApplyAgents)->Unit(benchmark::kMillisecond);

void BM_DrawnFrameOnly(benchmark::State& state)
{
    WallboardPage w;
    if (!w.make(1180, 860)) {
        state.SkipWithError("the page did not come up");
        return;
    }
    w.page->applySnapshot(bigSnapshot());
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.window->grabWindow());
    state.SetLabel("nothing changed");
}
BENCHMARK(BM_DrawnFrameOnly)->Unit(benchmark::kMillisecond);

// A service that takes every connection and never answers.
struct SilentService : QTcpServer {
    QList<QTcpSocket*> held;
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        held << socket;
    }
};

// Home from its creation to its first frame, while the refresh it starts (and the page's
// reads) get no answer: the frame must not wait for the network.
void BM_DashboardFirstFrame(benchmark::State& state)
{
    SilentService silent;
    silent.listen(QHostAddress::LocalHost);
    serviceAt(silent.serverPort());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto* controller = new QuorvexController(qApp);
    QQuickWindow window;
    window.resize(420, 860);
    window.show();
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quorvex/screens/ops/DashboardTab.qml")));
    const QVariantMap inputs{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)},
                             {QStringLiteral("dialerTabIndex"), 1},
                             {QStringLiteral("reportsTabIndex"), 6},
                             {QStringLiteral("onForward"), QVariantMap()}};
    for (auto _ : state) {
        std::unique_ptr<QObject> page(component.createWithInitialProperties(inputs));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        benchmark::DoNotOptimize(window.grabWindow());
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("every request unanswered, 420 x 860");
}
BENCHMARK(BM_DashboardFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvex::bench::runScreenBenchmarks(argc, argv); }
