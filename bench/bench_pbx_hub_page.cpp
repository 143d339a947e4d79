// The PBX hub page under load: 5,000 extensions, 500 phone numbers and 200 outgoing routes
// held by the controller (loaded from the fake service, signed in as the super
// administrator), shown by the real page (PbxHubTab.qml offering those three sections,
// offscreen, software renderer, 1180 x 860). Timed with the frame drawn: switching
// sections, each keystroke of a search in the extensions, and the rebuild a controller
// notification starts. A reload in which one extension changed is counted: the rows the
// model reported changed and the row delegates made again.

#include "bench/screen_bench_main.h"
#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "fake-service/fake_service.h"
#include "screens/pbx/pbx_hub_tab_state.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace quorvex;
using quorvex::testing::FakeService;
using quorvex::testing::Reply;

namespace {

constexpr int kExtensions = 5000;
constexpr int kNumbers = 500;
constexpr int kRoutes = 200;

Json extensions(const QString& renamed = {})
{
    Json list = Json::array();
    for (int i = 0; i < kExtensions; ++i) {
        const std::string n = std::to_string(10000 + i);
        std::string name = "Staff member " + std::to_string(i);
        if (i == 7 && !renamed.isEmpty())
            name = renamed.toStdString();
        list.push_back(Json{{"id", "ext_" + n},         {"extension_number", n},
                            {"caller_id_name", name},   {"company_name", i % 3 ? "Northwind Dental" : "Riverside Clinic"},
                            {"domain", "sip.sample.test"}, {"status", i % 41 ? "active" : "suspended"},
                            {"recording_policy", i % 2 ? "always" : "on_demand"}});
    }
    return list;
}

Json numbers()
{
    Json list = Json::array();
    for (int i = 0; i < kNumbers; ++i)
        list.push_back(Json{{"id", "did_" + std::to_string(i)},
                            {"phone_number", "+1312555" + std::to_string(1000 + i)},
                            {"routing_type", i % 2 ? "queue" : "ring_group"},
                            {"routing_target_label", std::to_string(500 + i % 9)},
                            {"monthly_rental", 4.5}});
    return list;
}

Json routes()
{
    Json list = Json::array();
    for (int i = 0; i < kRoutes; ++i)
        list.push_back(Json{{"name", "Route " + std::to_string(i)},
                            {"dial_prefix", std::to_string(i)},
                            {"primary_trunk", i % 3 ? "telnyx_primary" : ""}});
    return list;
}

struct HubPage {
    FakeService service;
    QQmlEngine engine;
    QuorvexController* controller = nullptr;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    PbxHubTabState* hub = nullptr;

    bool make()
    {
        if (!service.start())
            return false;
        qputenv("QUORVEX_SERVICE_URL", service.baseUrl().toString().toUtf8());
        for (const char* path : {"/api/queues", "/api/ring-groups", "/api/ivrs", "/api/conferences", "/api/recordings",
                                 "/api/time-conditions", "/api/blacklist", "/api/carrier-trunks"})
            service.on("GET", QString::fromLatin1(path), Reply::json(Json::array()));
        service.on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions()));
        service.on("GET", QStringLiteral("/api/dids"), Reply::json(numbers()));
        service.on("GET", QStringLiteral("/api/outbound-routes"), Reply::json(routes()));
        Json user{{"id", "usr_super"}, {"name", "Sam Super"}, {"email", "super@sample.test"},
                  {"role", "super_admin"}, {"tenant_id", "tnt_1"}, {"logo_url", ""}};
        service.on("POST", QStringLiteral("/api/auth/login"),
                   Reply::json(Json{{"token", "eyJhbGciOiJub25lIn0.eyJleHAiOjQxMDI0NDQ4MDB9.sig"}, {"refresh_token", "r"}, {"user", user}}));
        controller = new QuorvexController(qApp);
        if (QCoro::waitFor(controller->login(QStringLiteral("super@sample.test"), QStringLiteral("pw-1234567890"), false)))
            return false;
        QCoro::waitFor(controller->admin()->fetchPbxHubData());
        if (controller->admin()->extensions().size() != kExtensions)
            return false;

        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvex\n"
                          "Window { id: w; visible: true; required property QuorvexController controller\n"
                          " PbxHubTab { anchors.fill: parent; controller: w.controller; sections: [\"ext\", \"did\", \"out\"] } }",
                          QUrl::fromLocalFile(QStringLiteral("bench_pbx_hub.qml")));
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        if (!window)
            return false;
        window->resize(1180, 860);
        hub = window->findChild<PbxHubTabState*>();
        // The page's own load after its first frame ends before anything is timed.
        return hub && bench::waitUntil([this] { return !controller->admin()->pbxHubLoading() && !hub->loading(); }, 10000)
            && bench::waitUntil([this] { return hub->rows()->count() == kExtensions; }, 10000);
    }
    void draw()
    {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow());
    }
    // Draws until the page has placed its list's window (it does so a turn after a resize):
    // the rows on screen stop changing.
    void settle()
    {
        draw();
        for (int i = 0; i < 20; ++i) {
            const QSet<QQuickItem*> before = rows();
            draw();
            if (rows() == before)
                return;
        }
    }
    QSet<QQuickItem*> rows() const
    {
        QSet<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            // Rows set aside for reuse are hidden: not shown, and not counted.
            if (item->objectName().startsWith(QLatin1String("pbxHubRow_")) && !item->objectName().endsWith(QLatin1String("Tap"))
                && item->isVisible())
                out.insert(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }
    // How many of the rows shown now were made since the last call: a delegate the view
    // made anew lacks the mark, one it kept or reused has it.
    int madeSinceLastLook() const
    {
        int made = 0;
        for (QQuickItem* row : rows()) {
            if (!row->property("benchSeen").toBool()) {
                ++made;
                row->setProperty("benchSeen", true);
            }
        }
        return made;
    }
};

void BM_SwitchSection(benchmark::State& state)
{
    HubPage p;
    if (!p.make()) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.settle();
    p.madeSinceLastLook();
    qint64 made = 0;
    int i = 0;
    for (auto _ : state) {
        p.hub->select(++i % 3);
        p.draw();
        state.PauseTiming();
        made += p.madeSinceLastLook();
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = double(p.rows().size());
    state.counters["rows_made_per_switch"] = double(made) / double(state.iterations());
    state.SetLabel("5,000 / 500 / 200 rows, with the frame");
}
BENCHMARK(BM_SwitchSection)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    HubPage p;
    if (!p.make()) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.settle();
    // Typing "staff member 12" and deleting it again, one key at a time.
    const QString typed = QStringLiteral("staff member 12");
    p.madeSinceLastLook();
    qint64 made = 0;
    int i = 0;
    const int cycle = int(typed.size()) * 2;
    for (auto _ : state) {
        const int step = ++i % cycle;
        const int length = step <= typed.size() ? step : cycle - step;
        p.hub->setQuery(typed.left(length));
        p.draw();
        state.PauseTiming();
        made += p.madeSinceLastLook();
        state.ResumeTiming();
    }
    state.counters["rows_made_per_key"] = double(made) / double(state.iterations());
    state.SetLabel("5,000 extensions, with the frame");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// What any notification of the administration area costs the page: the rows worked out
// again from the controller's lists and compared, nothing changed, with the frame.
void BM_NotificationRebuild(benchmark::State& state)
{
    HubPage p;
    if (!p.make()) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.settle();
    for (auto _ : state) {
        Q_EMIT p.controller->admin()->changed();
        p.draw();
    }
    state.SetLabel("5,000 extensions, nothing changed");
}
BENCHMARK(BM_NotificationRebuild)->Unit(benchmark::kMillisecond);

// A reload in which one extension shown on screen was renamed: the rows the model reports
// changed, and the delegates made again (none should be).
void BM_OneRowChanged(benchmark::State& state)
{
    HubPage p;
    if (!p.make()) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.settle();
    const QSet<QQuickItem*> before = p.rows();
    qint64 changed = 0;
    bool reset = false;
    QObject::connect(p.hub->rows(), &QAbstractItemModel::dataChanged,
                     [&changed](const QModelIndex& a, const QModelIndex& b) { changed += b.row() - a.row() + 1; });
    QObject::connect(p.hub->rows(), &QAbstractItemModel::modelReset, [&reset] { reset = true; });
    QObject::connect(p.hub->rows(), &QAbstractItemModel::layoutChanged, [&reset] { reset = true; });
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.service.on("GET", QStringLiteral("/api/extensions"),
                     Reply::json(extensions(QStringLiteral("Renamed %1").arg(++round))));
        state.ResumeTiming();
        QCoro::waitFor(p.controller->admin()->fetchPbxHubData());
        p.draw();
    }
    const QSet<QQuickItem*> after = p.rows();
    state.counters["rows_shown"] = double(after.size());
    state.counters["rows_made_again"] = double((after - before).size());
    state.counters["rows_changed_per_reload"] = double(changed) / double(state.iterations());
    state.counters["resets"] = reset ? 1 : 0;
    state.SetLabel("reload over HTTP and frame");
}
BENCHMARK(BM_OneRowChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return quorvex::bench::runScreenBenchmarks(argc, argv); }
