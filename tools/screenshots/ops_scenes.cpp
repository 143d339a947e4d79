// The operations screens' scenes: Home and the call-centre wallboard, the reports page with
// its call history, the AI summary and the recording preview over it, the recording library
// with a recording's detail, billing with the tenant wallets, and voicemail.

#include "screenshots/scenes.h"

#include "controller/billing_area.h"
#include "controller/liveops_area.h"
#include "screens/ops/allocate_limits_sheet_state.h"
#include "screens/ops/audio_recording_preview_sheet_state.h"
#include "screens/ops/recording_qa_library_sheet_state.h"
#include "screens/ops/reports_tab_state.h"
#include "screens/ops/wallet_top_up_sheet_state.h"
#include "services/http_types.h"
#include "support/qml_harness.h"

#include <QCoroTask>

#include <algorithm>

namespace quorvex::shots {

namespace {

// The reports page, shown and filled.
QQuickItem* reportsPage(const Stage& stage)
{
    // The page is looked up afresh on each poll, so it does not matter whether the tab's content
    // exists as soon as the tab is selected.
    stage.controller->setSelectedTab(6);
    QQuickItem* page = nullptr;
    waitFor([&] {
        page = findNamed(stage.window, QStringLiteral("reportsTab"));
        // The page counts as filled only once its state object is there, at least one call is in
        // the history and no refresh is running. Checking the row count alone could stop in the
        // middle of a refresh.
        auto* state = page ? qvariant_cast<ReportsTabState*>(page->property("reports")) : nullptr;
        return state && state->calls()->rowCount() > 0 && !state->refreshing();
    }, 8000);
    // The wait's own result is not passed on. A non-null page means the item was found, while null
    // means it was still missing at the last poll, so callers that need rows must check for them,
    // as recordedCall does.
    return page;
}

// The first call of the history with a recording.
QVariant recordedCall(QQuickItem* page)
{
    // The page must not be null here; the scenes below test it with && or ?: before they call
    // this.
    auto* state = qvariant_cast<ReportsTabState*>(page->property("reports"));
    // The cast is unchecked and rests on the history model holding CdrRecord rows. If the model
    // behind calls() changes its record type, this line has to change with it.
    const auto* calls = static_cast<RecordListModelOf<CdrRecord>*>(state->calls());
    for (const CdrRecord& r : calls->records())
        if (r.hasRecording)
            return QVariant::fromValue(r);
    // With no recording in the history the first call stands in, so a sheet can still open. An
    // empty history gives an invalid QVariant, which openOnPage turns into a null sheet.
    return calls->records().isEmpty() ? QVariant() : QVariant::fromValue(calls->records().constFirst());
}

// Calls a function of the page by name, passing the record and taking the sheet back, both as
// QVariant because that is how QML functions expose untyped values to invokeMethod. The name is
// resolved at run time, so renaming the QML function compiles here and then fails as a null
// result.
QObject* openOnPage(QQuickItem* page, const char* opener, const QVariant& record)
{
    QVariant sheet;
    // The record is tested first, so the opener never runs without a call to show.
    if (!record.isValid() || !QMetaObject::invokeMethod(page, opener, Q_RETURN_ARG(QVariant, sheet), Q_ARG(QVariant, record)))
        return nullptr;
    // A returned value that holds no object casts to null, so callers have a single failure value
    // to test.
    return qvariant_cast<QObject*>(sheet);
}

// The library as the Me tab opens it, loaded (after `query` was searched, when given).
QObject* openLibrary(const Stage& stage, const QString& query = {})
{
    // The reports page comes first because the sheet is opened from that item, and its history is
    // given time to load.
    QQuickItem* page = reportsPage(stage);
    if (!page)
        return nullptr;
    QObject* sheet = openSheet(page, SheetCatalog::RecordingLibrary,
                               {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}});
    // The sheet keeps its state object in its "library" property. openDetail reads the same
    // property to reach the rows.
    auto* state = sheet ? qvariant_cast<RecordingQaLibrarySheetState*>(sheet->property("library")) : nullptr;
    if (!state)
        return nullptr;
    waitFor([state] { return !state->loading(); }, 8000);
    if (!query.isEmpty()) {
        // Typed into the field, as a user searches.
        if (QQuickItem* field = findNamed(stage.window, QStringLiteral("librarySearchInput")))
            field->setProperty("text", query);
        // The search is also handed to the state directly, so the rows do not depend on how the
        // field reacts to a text set from code. A missing field therefore leaves the result the
        // same, only without the words shown.
        state->setSearch(query);
        state->loadAll();
        waitFor([state] { return !state->loading(); }, 8000);
    }
    return sheet;
}

// The detail of the library's row `index`, with its transcript when it has one.
bool openDetail(const Stage& stage, int index)
{
    // No query is passed, so index counts through the unfiltered library.
    QObject* sheet = openLibrary(stage);
    auto* library = sheet ? qvariant_cast<RecordingQaLibrarySheetState*>(sheet->property("library")) : nullptr;
    // The index is zero-based: index 1 needs at least two rows, and a library with one row makes
    // the scene fail here instead of reading past the end.
    if (!library || library->rows().size() <= index)
        return false;
    QVariant detail;
    // The row is wrapped in a QVariant for the QML function. The returned detail is only received,
    // not inspected, so true means that the call went through.
    if (!QMetaObject::invokeMethod(sheet, "openDetail", Q_RETURN_ARG(QVariant, detail),
                                   Q_ARG(QVariant, QVariant::fromValue(library->rows().at(index)))))
        return false;
    // A fixed pause, not a condition: nothing here observes when the detail has finished filling.
    QTest::qWait(600);
    return true;
}

} // namespace

// Each entry ties a name, the window sizes and the account to a function that brings the window
// into the wanted state and returns whether it got there. The functions build on the helpers
// above, so a page, sheet or record that cannot be found comes back as false.
QList<RootScene> reportsScenes()
{
    const auto scrollToHistory = [](const Stage& stage) {
        QQuickItem* page = reportsPage(stage);
        QQuickItem* scroll = findNamed(stage.window, QStringLiteral("reportsScroll"));
        QQuickItem* list = findNamed(stage.window, QStringLiteral("cdrList"));
        if (!page || !scroll || !list)
            return false;
        // The list's top left corner is mapped into the scroller's content item, whose coordinates
        // do not move with scrolling, so the result is the same wherever the page stood before.
        // Taking off 140 leaves that much of the page above the list: a list at 900 gives a
        // contentY of 760.
        scroll->setProperty("contentY", list->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 140);
        return true;
    };
    return {
        {"ops-reports-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return reportsPage(stage) != nullptr; }},
        {"ops-reports-agent", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return reportsPage(stage) != nullptr; }},
        {"ops-reports-history", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin, scrollToHistory},
        {"ops-ai-summary", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QQuickItem* page = reportsPage(stage);
             // The && keeps recordedCall away from a null page, and the sheet pointer turns into
             // the scene's result, so a sheet that did not open counts as a failure.
             return page && openOnPage(page, "openAiSummary", recordedCall(page));
         }},
        {"ops-recording-preview", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QQuickItem* page = reportsPage(stage);
             return page && openOnPage(page, "openRecording", recordedCall(page));
         }},
        {"ops-recording-preview-error", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QQuickItem* page = reportsPage(stage);
             QObject* sheet = page ? openOnPage(page, "openRecording", recordedCall(page)) : nullptr;
             auto* preview = sheet ? qvariant_cast<AudioRecordingPreviewSheetState*>(sheet->property("preview")) : nullptr;
             if (!preview)
                 return false;
             // The 404 is put in place after the sheet has opened and before playback is toggled,
             // so it is the request for the audio that meets it. The scene is ready once the
             // preview carries an error text.
             stage.service->on("GET", QStringLiteral("/api/recordings/*"), testing::Reply::json(404, Json{{"error", "gone"}}));
             preview->togglePlay();
             return waitFor([preview] { return !preview->error().isEmpty(); }, 5000);
         }},
        {"ops-library-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openLibrary(stage) != nullptr; }},
        {"ops-library-agent", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openLibrary(stage) != nullptr; }},
        {"ops-library-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openLibrary(stage, QStringLiteral("no such words")) != nullptr; }},
        {"ops-detail-admin", Phase::Workspace, 500, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openDetail(stage, 0); }},
        {"ops-detail-untranscribed-admin", Phase::Workspace, 500, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) { return openDetail(stage, 1); }},
        {"ops-detail-agent", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openDetail(stage, 0); }},
    };
}

namespace {

// ---- the operations pages: Home and the call-centre wallboard ----

// A moment with nobody calling: the sample's agents, all free, no call and no breach.
Json quietLiveOps()
{
    const Json seed = sample::loadData(QStringLiteral("liveops.json"));
    // Started as an explicit array, so a sample without agents still answers with an empty list
    // and not with null.
    Json agents = Json::array();
    // The fields are rebuilt, not copied whole: the sample's "extension" becomes
    // "extension_number", and status and handled calls are fixed so that no agent appears busy.
    for (const auto& a : json::arrayAt(seed, "agents"))
        agents.push_back(Json{{"extension_number", a["extension"]}, {"name", a["name"]},
                              {"department", a["department"]}, {"status", "available"}, {"calls_handled", 6}});
    // The figures agree with each other: no queue wait against a threshold of 45, full SLA and
    // empty breach and call lists.
    return Json{{"slaPct", 100.0}, {"asrPct", 96.4}, {"avgQueueWaitSec", 0}, {"slaThresholdSec", 45},
                {"slaBreaches", Json::array()}, {"inboundCalls", Json::array()}, {"outboundCalls", Json::array()},
                {"agents", agents}};
}

// The sample's call centre with a caller waiting past the threshold: the threshold is
// lowered until the service reports a breach.
bool waitForBreach(QuorvexController* controller)
{
    // QCoro::waitFor runs an event loop until the task has finished, so the new threshold request
    // is over before the polling starts.
    QCoro::waitFor(controller->liveOps()->updateSlaThreshold(10));
    return waitFor([controller] {
        // Data already held is enough; a fetch is made only while it shows no breach.
        if (!controller->liveOps()->liveOps().slaBreaches.isEmpty())
            return true;
        // The fetch is awaited inside the poll, so the next line judges the fresh answer. A breach
        // appears once a caller has waited long enough, which is why the limit is 30 seconds.
        QCoro::waitFor(controller->liveOps()->fetchLiveOps());
        return !controller->liveOps()->liveOps().slaBreaches.isEmpty();
    }, 30000);
}

} // namespace

// Where a scene replaces an answer of the service, it does so before the fetch or the click that
// asks for it. Setting it later would leave the sample's data on the screen.
QList<RootScene> opsScenes()
{
    return {
        // Home with do-not-disturb on and calls forwarded: both notices.
        {"ops-home-notices", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QuorvexController::OwnFeatureChange forward;
             // Only the forward number is filled in; the other members of the change keep their
             // defaults. Do-not-disturb is the separate first argument of the call below.
             forward.forwardTo = QStringLiteral("+13125550177");
             QCoro::waitFor(stage.controller->updateMyExtensionFeatures(true, forward));
             // The result covers do-not-disturb alone; the forward is not checked here.
             return stage.controller->dndEnabled();
         }},
        // No call records and nothing waiting.
        {"ops-home-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // Each replacement keeps the shape of its own endpoint: an object with a list for
             // calls and threads, a bare array for voicemails and a total for the team. All are
             // set before the refresh, which reads them together.
             stage.service->on("GET", QStringLiteral("/api/mobile/calls/sync"),
                               testing::Reply::json(Json{{"calls", Json::array()}}));
             stage.service->on("GET", QStringLiteral("/api/messages/threads"),
                               testing::Reply::json(Json{{"threads", Json::array()}}));
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(Json::array()));
             stage.service->on("GET", QStringLiteral("/api/team/unread"), testing::Reply::json(Json{{"unread_total", 0}}));
             QCoro::waitFor(stage.controller->refreshAllData());
             // The refresh has been awaited, so an empty call list shows that the replaced answer
             // was taken in.
             return stage.controller->liveOps()->cdrs().isEmpty();
         }},
        {"ops-wallboard-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(3);
             return waitForBreach(stage.controller);
         }},
        {"ops-wallboard-empty", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/callcenter/live"), testing::Reply::json(quietLiveOps()));
             // The quiet answer is fetched to the end before the tab is selected, so the wallboard
             // opens on it and not on calls read earlier.
             QCoro::waitFor(stage.controller->liveOps()->fetchLiveOps());
             stage.controller->setSelectedTab(3);
             return true;
         }},
        // The wallboard's only failure shown: a supervisor action the service refuses.
        {"ops-wallboard-action-refused", Phase::Workspace, 600, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The body is valid JSON without any message, so the status code is all that tells of
             // the refusal.
             stage.service->on("POST", QStringLiteral("/api/callcenter/supervisor-action"),
                               testing::Reply::text(503, "{}", "application/json"));
             stage.controller->setSelectedTab(3);
             // The listen control may take a while to appear, so it is awaited for up to 30
             // seconds. If it never does, the && below skips the click and the scene fails.
             const bool calls = waitFor([&stage] {
                 return testing::findItem(stage.window, QStringLiteral("superviseListen")) != nullptr;
             }, 30000);
             QTest::qWait(400);
             return calls && clickFirst(stage.window, "superviseListen");
         }},
        {"ops-wallboard-sla-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(3);
             QTest::qWait(400);
             return clickFirst(stage.window, "slaPillTap");
         }},
    };
}

namespace {

// ---- billing with the tenant wallets, and voicemail ----

// Waits for a control of that name and presses the first one.
bool pressWhenShown(const Stage& stage, const char* name)
{
    // The result is true only if the control appeared within 10 seconds and the click succeeded.
    // Names are read as Latin-1, which suits the plain ASCII object names used here.
    const bool shown = waitFor([&stage, name] { return testing::findItem(stage.window, QString::fromLatin1(name)); }, 10000);
    QTest::qWait(300); // the page has laid out its rows
    return shown && clickFirst(stage.window, name);
}

} // namespace

QList<RootScene> billingVoicemailScenes()
{
    return {
        {"ops-billing-super", Phase::Workspace, 800, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             // The top-up control belongs to a tenant's wallet, so its presence shows that the
             // tenants have arrived.
             return waitFor([&stage] { return testing::findItem(stage.window, QStringLiteral("tenantTopUp")); }, 10000);
         }},
        {"ops-billing-admin-postpaid", Phase::Workspace, 800, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "billingFilter_POSTPAID");
         }},
        {"ops-billing-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The order matters: the empty answer is set first, then the tenants already held are
             // dropped, and only then is the page shown. Without the drop, the earlier tenants
             // could still be listed.
             stage.service->on("GET", QStringLiteral("/api/tenants"), testing::Reply::json(Json{{"tenants", Json::array()}}));
             stage.controller->billing()->endSession(); // nothing held from the sign-in's read
             stage.controller->setSelectedTab(4);
             return true;
         }},
        {"ops-billing-topup", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "tenantTopUp");
         }},
        // A refused amount: the field says why and nothing is sent.
        {"ops-billing-topup-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantTopUp"))
                 return false;
             // The form is found by the type of its state object among the window's children. It
             // is awaited because the sheet comes into being only after the press.
             auto* form = waitForChild<WalletTopUpSheetState>(stage.window);
             if (!form)
                 return false;
             form->setAmountText(QStringLiteral("-25"));
             // No wait follows, as a refused amount sends no request whose answer could be
             // awaited.
             form->confirm();
             return true;
         }},
        {"ops-billing-topup-done", Phase::Workspace, 400, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantTopUp"))
                 return false;
             auto* form = waitForChild<WalletTopUpSheetState>(stage.window);
             if (!form)
                 return false;
             form->setAmountText(QStringLiteral("10.10"));
             form->confirm();
             // Success is read from the form's state object leaving the window's object tree,
             // which happens when the sheet has closed. The form pointer must not be used after
             // confirm(), since the object may be gone.
             return waitFor([&stage] { return !stage.window->findChild<WalletTopUpSheetState*>(); }, 10000);
         }},
        {"ops-billing-limits", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             if (!pressWhenShown(stage, "tenantAllocate"))
                 return false;
             auto* form = waitForChild<AllocateLimitsSheetState>(stage.window);
             // The mode is only chosen, not confirmed, so the sheet stays open with the postpaid
             // choice showing.
             if (form)
                 form->chooseMode(QStringLiteral("postpaid"));
             return form != nullptr;
         }},
        {"ops-billing-ledger", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(4);
             return pressWhenShown(stage, "billingLedgerSheet");
         }},
        {"ops-voicemail-agent", Phase::Workspace, 800, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             return waitFor([&stage] { return testing::findItem(stage.window, QStringLiteral("voicemailPlay")); }, 10000);
         }},
        // A message opened and playing: the whole transcript, the position and the actions.
        {"ops-voicemail-playing", Phase::Workspace, 1500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             return pressWhenShown(stage, "voicemailPlay");
         }},
        {"ops-voicemail-delete", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.controller->setSelectedTab(2);
             // The row is pressed first and the delete control second. Each press does its own
             // waiting, so the second allows for a control that shows only after the row has
             // reacted.
             if (!pressWhenShown(stage, "voicemailRowTap"))
                 return false;
             return pressWhenShown(stage, "voicemailDelete");
         }},
        {"ops-voicemail-audio-missing", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The pattern covers the paths below /api/voicemails/ and not the list itself, so the
             // messages still load and offer their play control while the audio is answered with
             // 404.
             stage.service->on("GET", QStringLiteral("/api/voicemails/*"), testing::Reply::json(404, Json{{"error", "gone"}}));
             stage.controller->setSelectedTab(2);
             return pressWhenShown(stage, "voicemailPlay");
         }},
        // The voicemails' answer passed the largest size read: the list says so.
        {"ops-voicemail-too-large", Phase::Workspace, 800, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // One byte over the limit is the smallest answer that is too large. The status is
             // 200, so it is the size and not a failed request that brings up the notice.
             stage.service->on("GET", QStringLiteral("/api/voicemails"),
                               testing::Reply::text(200, QByteArray(kMaxAnswerBytes + 1, ' '), "application/json"));
             stage.controller->setSelectedTab(2);
             // A QCoro task starts at once and carries on when its returned object is dropped. The
             // wait below keeps the event loop running, which lets the fetch finish.
             stage.controller->billing()->fetchVoicemails(); // not awaited
             return waitFor([&stage] {
                 const QList<QQuickItem*> notices = testing::findItems(stage.window, QStringLiteral("listTooLargeNotice"));
                 // Several items can carry the notice's name, hidden ones included, so finding one
                 // is not enough and at least one has to be visible.
                 return std::any_of(notices.cbegin(), notices.cend(), [](const QQuickItem* n) { return n->isVisible(); });
             }, 20000);
         }},
        {"ops-voicemail-empty", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(Json::array()));
             // The empty list is fetched to the end before the tab is shown, so no earlier
             // messages are on the page.
             QCoro::waitFor(stage.controller->billing()->fetchVoicemails());
             stage.controller->setSelectedTab(2);
             return true;
         }},
        {"ops-voicemail-new-empty", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             Json heard = Json::array();
             for (Json v : json::arrayAt(sample::loadData(QStringLiteral("billing.json")), "voicemails")) {
                 // Every message is marked as heard, so the filter for new ones leaves nothing
                 // while the full list still has its rows. The change is made on a copy of each
                 // entry.
                 v["is_read"] = true;
                 v.erase("audio");
                 heard.push_back(v);
             }
             stage.service->on("GET", QStringLiteral("/api/voicemails"), testing::Reply::json(heard));
             QCoro::waitFor(stage.controller->billing()->fetchVoicemails());
             stage.controller->setSelectedTab(2);
             return pressWhenShown(stage, "voicemailFilterNew");
         }},
    };
}

// These steps get only the window, with no controller or service, so they can act on the page only
// through its items. The step is optional: the first scene shows the page as it opens.
QList<OpsPageScene> opsPageScenes()
{
    return {
        {"ops-wallboard-agent"},
        {"ops-wallboard-presence-sheet", [](QQuickWindow* window) { return clickFirst(window, "agentRowTap"); }},
    };
}

} // namespace quorvex::shots
