// The billing and voicemail pages at scale, drawn with the real pages (offscreen, software
// renderer, 1180 x 860): 1,000 tenants on the billing page, filtered by a chip and
// scrolled; a ledger of 5,000 rows, scrolled; 2,000 voicemails, the "New" filter turned on
// and off and the list scrolled. Each case times the change and the frame drawn after it,
// and counts the row delegates that exist (only the visible rows, and a few either side,
// should be made).

#include "controller/api_service.h"
#include "models/comms_models.h"
#include "models/ops_models.h"
#include "screens/ops/billing_tab_state.h"
#include "screens/ops/voicemail_tab_state.h"
#include "screens/ops/wallet_ledger_sheet_state.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/screen_bench_main.h"

using namespace quorvex;

namespace {

constexpr int kTenants = 1000;
// The ledger takes its tenant from i % kTenants, so each tenant gets five entries.
constexpr int kLedgerRows = 5000;
constexpr int kVoicemails = 2000;

// Every third tenant from the first is postpaid with a credit limit: 334 of the 1,000, against 666
// prepaid. The spend cycles below 2,000, so some tenants exceed the 1,500 budget, as number 50
// does with 1,850.
QList<TenantBilling> manyTenants()
{
    QList<TenantBilling> out;
    for (int i = 0; i < kTenants; ++i) {
        TenantBilling t;
        t.id = QStringLiteral("tnt_%1").arg(i);
        t.companyName = QStringLiteral("Clinic %1 Dental Group").arg(i);
        t.domain = QStringLiteral("clinic-%1.sip.quorvex.test").arg(i);
        t.billingMode = i % 3 ? QStringLiteral("prepaid") : QStringLiteral("postpaid");
        t.walletBalance = 100 + i * 1.25;
        t.monthlyBudgetLimit = 1500;
        t.currentMonthSpend = (i * 37) % 2000;
        t.creditLimit = i % 3 ? 0 : 2500;
        t.dailySpendLimit = 120;
        t.extensionCount = 5 + i % 30;
        t.callCount = 100 + i * 3;
        out.append(t);
    }
    return out;
}

// Every seventh entry from the first is a top-up of 250; the others are debits of 0.0293 to
// 0.1465. balanceAfter is a plain ramp down by 0.03 a row, not a sum of the amounts.
QList<WalletTransaction> manyEntries()
{
    QList<WalletTransaction> out;
    for (int i = 0; i < kLedgerRows; ++i) {
        WalletTransaction e;
        e.tenantId = QStringLiteral("tnt_%1").arg(i % kTenants);
        e.companyName = QStringLiteral("Clinic %1 Dental Group").arg(i % kTenants);
        e.amount = i % 7 ? -0.0293 * (1 + i % 5) : 250;
        e.description = i % 7 ? QStringLiteral("SIP Call Settlement +1 503 555 %1").arg(1000 + i % 9000)
                              : QStringLiteral("Wallet top-up");
        e.balanceAfter = 1842.35 - i * 0.03;
        out.append(e);
    }
    return out;
}

// Every third message from the first is read and has no transcript, which leaves 1,333 unread ones
// with text. Even rows have no name of their own: callerName repeats the number.
QList<VoicemailItem> manyVoicemails()
{
    QList<VoicemailItem> out;
    for (int i = 0; i < kVoicemails; ++i) {
        VoicemailItem v;
        v.id = QStringLiteral("vm_%1").arg(i);
        v.extensionNumber = i % 4 ? QStringLiteral("1001") : QStringLiteral("1004");
        v.callerId = QStringLiteral("+1503555%1").arg(1000 + i % 9000);
        v.callerName = i % 2 ? QStringLiteral("Caller %1").arg(i) : v.callerId;
        v.durationSec = 5 + i % 200;
        v.transcript = i % 3 ? QStringLiteral("Hi, this is caller %1 about the appointment on Thursday. Please call me back "
                                              "when you have a moment, thank you.").arg(i)
                             : QString();
        v.isRead = i % 3 == 0;
        v.createdAt = QStringLiteral("2024-05-14T09:12:44");
        out.append(v);
    }
    return out;
}

// Where the controllers made next send their requests: nothing listens there.
void serviceAt(quint16 port) { qputenv("QUORVEX_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8()); }

// A page (or sheet) made by the real QML file over a signed-out controller whose requests
// fail at once, so only what the benchmark applies changes it.
struct Page {
    // Declared first so that it is destroyed last: root was created by this engine and has to go
    // before it.
    QQmlEngine engine;
    // Owned by qApp, not by the page, so it still exists while root and its bindings are
    // destroyed.
    QuorvexController* controller = nullptr;
    std::unique_ptr<QObject> root;
    // Points into root and is valid only while root lives; null if make() failed.
    QQuickWindow* window = nullptr;

    // `body` is the QML placed inside the window; it reaches the controller as w.controller. On
    // false the caller must not use the other methods, since they dereference window.
    bool make(const QByteArray& body)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        serviceAt(1);
        // qApp must exist by now, so a page can be made only inside a running application.
        controller = new QuorvexController(qApp);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvex\n"
                          "Window { id: w; visible: true; width: 1180; height: 860\n"
                          " required property QuorvexController controller\n" + body + " }",
                          QUrl::fromLocalFile(QStringLiteral("bench_billing_voicemail.qml")));
        // The window declares controller as required, so it has to be given at creation; setting
        // it afterwards would be too late.
        root.reset(component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        // Null both when creation failed and when the root is not a window.
        if (!window) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        // The page's own first fetch fails (nothing listens) before the benchmark's rows go in.
        bench::waitUntil([] { return false; }, 300);
        return true;
    }
    QQuickItem* named(const QString& name) const { return window->findChild<QQuickItem*>(name); }
    // `name` is a prefix, so "tenantCard_" counts the cards of all tenants. Walks the visual tree
    // under the window; off-screen rows a view has made count too, as isVisible() does not look at
    // the viewport.
    int delegates(const QString& name) const
    {
        int n = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(name) && item->isVisible() && item->isEnabled())
                ++n;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return n;
    }
    // Pending events run first, so that the change just made reaches the scene. grabWindow()
    // renders synchronously and returns the image, so the time includes reading it back.
    void frame()
    {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow());
    }
    // One frame of a scroll through the list, `pixels` further each frame (100 is a fast
    // flick: 6,000 px/s at 60 frames a second; a screenful is the worst a frame can meet),
    // back to the top at the end.
    void scrollStep(QQuickItem* list, int step, qreal pixels)
    {
        const qreal range = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
        // The divisor is at least 1, because fmod by 0 gives NaN. With a range of 10,000 and 780
        // pixels a step, step 12 lands on 9,360 and step 13 wraps to 140.
        const qreal y = std::fmod(step * pixels, std::max<qreal>(1, range));
        // A list view's origin can move away from 0 as rows are made, so the offset counts from
        // originY.
        list->setProperty("contentY", list->property("originY").toReal() + y);
    }
};

void BM_BillingFilter(benchmark::State& state)
{
    Page p;
    if (!p.make("BillingTab { anchors.fill: parent; controller: w.controller }")) {
        state.SkipWithError("the page did not come up");
        return;
    }
    auto* page = p.window->findChild<BillingTabState*>();
    page->applyTenants(manyTenants());
    // Draws the new rows once before timing, so the loop does not pay for their first layout.
    p.frame();
    // Three different values in turn, so no iteration sets the filter that the one before it set.
    const QStringList chips{QStringLiteral("POSTPAID"), QStringLiteral("ALL"), QStringLiteral("PREPAID")};
    int round = 0;
    for (auto _ : state) {
        page->setBillingModeFilter(chips[round++ % 3]);
        p.frame();
    }
    state.counters["cards_made"] = p.delegates(QStringLiteral("tenantCard_"));
    state.SetLabel("1,000 tenants, chip then frame");
}
BENCHMARK(BM_BillingFilter)->Unit(benchmark::kMillisecond);

// Runs once for each Arg, the pixels moved per iteration. Positions past the end wrap round in
// scrollStep, so the loop can go on for as many iterations as the library asks for.
void BM_BillingScroll(benchmark::State& state)
{
    const qreal pixels = qreal(state.range(0));
    Page p;
    if (!p.make("BillingTab { anchors.fill: parent; controller: w.controller }")) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.window->findChild<BillingTabState*>()->applyTenants(manyTenants());
    p.frame();
    QQuickItem* list = p.named(QStringLiteral("billingList"));
    int step = 0;
    for (auto _ : state) {
        p.scrollStep(list, ++step, pixels);
        p.frame();
    }
    state.counters["cards_made"] = p.delegates(QStringLiteral("tenantCard_"));
    state.SetLabel("1,000 tenants, " + std::to_string(state.range(0)) + " px further then frame");
}
BENCHMARK(BM_BillingScroll)->Arg(100)->Arg(780)->Unit(benchmark::kMillisecond);

void BM_LedgerScroll(benchmark::State& state)
{
    const qreal pixels = qreal(state.range(0));
    Page p;
    // The sheet opens itself on completion, so it has been asked to open before the entries are
    // put in below.
    if (!p.make("Item { anchors.fill: parent; WalletLedgerSheet { id: s; controller: w.controller; "
                "Component.onCompleted: s.open() } }")) {
        state.SkipWithError("the sheet did not come up");
        return;
    }
    auto* ledger = p.window->findChild<WalletLedgerSheetState*>();
    if (!ledger) {
        state.SkipWithError("no ledger");
        return;
    }
    ledger->showEntries(manyEntries());
    bench::waitUntil([] { return false; }, 300); // the sheet has risen
    p.frame();
    QQuickItem* list = p.named(QStringLiteral("ledgerList"));
    int step = 0;
    for (auto _ : state) {
        p.scrollStep(list, ++step, pixels);
        p.frame();
    }
    state.counters["rows_made"] = p.delegates(QStringLiteral("ledgerRow"));
    state.SetLabel("5,000 entries, " + std::to_string(state.range(0)) + " px further then frame");
}
BENCHMARK(BM_LedgerScroll)->Arg(100)->Arg(560)->Unit(benchmark::kMillisecond);

void BM_VoicemailFilter(benchmark::State& state)
{
    Page p;
    if (!p.make("VoicemailTab { anchors.fill: parent; controller: w.controller }")) {
        state.SkipWithError("the page did not come up");
        return;
    }
    auto* page = p.window->findChild<VoicemailTabState*>();
    page->applyMessages(manyVoicemails());
    p.frame();
    // The first iteration turns the filter on. Which state the row count below shows depends on
    // whether the number of iterations was odd.
    bool onlyNew = false;
    for (auto _ : state) {
        page->setOnlyNew(onlyNew = !onlyNew);
        p.frame();
    }
    state.counters["rows_made"] = p.delegates(QStringLiteral("voicemailRow_"));
    state.SetLabel("2,000 voicemails, New on or off then frame");
}
BENCHMARK(BM_VoicemailFilter)->Unit(benchmark::kMillisecond);

// Scrolls like BM_BillingScroll, but over a mix of messages with and without a transcript. The
// page is built anew for each Arg, so both runs begin at the same position.
void BM_VoicemailScroll(benchmark::State& state)
{
    const qreal pixels = qreal(state.range(0));
    Page p;
    if (!p.make("VoicemailTab { anchors.fill: parent; controller: w.controller }")) {
        state.SkipWithError("the page did not come up");
        return;
    }
    p.window->findChild<VoicemailTabState*>()->applyMessages(manyVoicemails());
    p.frame();
    QQuickItem* list = p.named(QStringLiteral("voicemailList"));
    int step = 0;
    for (auto _ : state) {
        p.scrollStep(list, ++step, pixels);
        p.frame();
    }
    state.counters["rows_made"] = p.delegates(QStringLiteral("voicemailRow_"));
    state.SetLabel("2,000 voicemails, " + std::to_string(state.range(0)) + " px further then frame");
}
BENCHMARK(BM_VoicemailScroll)->Arg(100)->Arg(780)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return quorvex::bench::runScreenBenchmarks(argc, argv); }
