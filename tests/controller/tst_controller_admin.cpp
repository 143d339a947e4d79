// PBX administration against the fake service: the hub load by role, the write family of
// the eleven kinds (request, reload before the answer, refusals that change nothing),
// company creation, the extension's two-step save and the SIP password reset.

#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "controller/liveops_area.h"
#include "controller/operation_table.h"
#include "support/test_main.h"

#include <QSet>
#include <QSignalSpy>

#include <functional>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// One write of the table, as a screen would make it.
struct WriteCall {
    // Takes the controller as an argument because QtTest builds the data rows before init() sets
    // up the fixture for a row, so no controller can be captured there. In the rows below the
    // draft is a local of the lambda and is gone once the lambda returns, while the task may still
    // be suspended. A write must therefore own whatever it reads of the draft after its first
    // wait.
    std::function<QCoro::Task<QString>(QuorvexController&)> run;
};

// An id that must reach the service as one encoded segment.
const QString kId = QStringLiteral("x/1 ?");
// The slash becomes %2F, the space %20 and the question mark %3F. Left as they are, the slash
// would start another path segment and the question mark a query, so the service would see a
// different resource from the one meant.
const QByteArray kEncodedId = "x%2F1%20%3F";

// The order carries meaning. hub() returns its texts in this same order, and
// hubLoadFollowsTheRole() takes the first `lists` entries as the ones a role may read. Extensions
// must therefore stay first and the carrier trunks last; a new list also needs an answer in
// serveHub() and a line in hub().
const QStringList kHubPaths = {
    "/api/extensions", "/api/queues", "/api/dids", "/api/ring-groups", "/api/ivrs", "/api/conferences",
    "/api/recordings", "/api/time-conditions", "/api/outbound-routes", "/api/blacklist", "/api/carrier-trunks"};

// Takes the record by value and returns the changed copy, so a default record can be given an id
// inside one call expression. It serves the writes that take a whole record; queues and menus are
// updated by id alone.
template <class T>
T withId(T record, const QString& id)
{
    record.id = id;
    return record;
}

} // namespace

// QtTest carries column values as QVariant, which needs the type known to Qt's meta-type system.
// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(WriteCall)

class TestControllerAdmin : public QObject {
    Q_OBJECT
private:
    // One fixture object serves the whole class, but init() and cleanup() set it up and tear it
    // down around each test function and each data row. Nothing put into the service by one row
    // should be relied on by the next.
    ControllerFixture f;

    // Every hub list answers one row whose shown text is `tag`.
    void serveHub(const QString& tag)
    {
        // Converted once, for use in the eleven rows below.
        const std::string t = tag.toStdString();
        // Registers a one-row array as the answer to a path. A later registration for the same
        // method and path takes the place of an earlier one; tests rely on that when they call
        // serveHub() first and then override a single list.
        const auto one = [this](const char* path, const Json& row) {
            f.service->on("GET", QString::fromLatin1(path), Reply::json(Json::array({row})));
        };
        // The id and number are fixed whatever the tag is, because later tests address
        // /api/extensions/ext_1001 and expect "Ext 1001" in messages. Only the caller name changes
        // between loads.
        one("/api/extensions", Json{{"id", "ext_1001"}, {"extension_number", "1001"}, {"caller_id_name", t}});
        one("/api/queues", Json{{"id", "q_1"}, {"name", t}});
        // A DID has no separate name here, so the tag stands in for the phone number itself.
        one("/api/dids", Json{{"id", "did_1"}, {"phone_number", t}});
        one("/api/ring-groups", Json{{"id", "rg_1"}, {"name", t}});
        one("/api/ivrs", Json{{"id", "ivr_1"}, {"name", t}});
        one("/api/conferences", Json{{"id", "conf_1"}, {"name", t}});
        one("/api/recordings", Json{{"id", "rec_1"}, {"name", t}});
        one("/api/time-conditions", Json{{"id", "tc_1"}, {"name", t}});
        // The route's row has no id. No test here addresses a loaded route, and hub() reads just
        // its name.
        one("/api/outbound-routes", Json{{"name", t}});
        one("/api/blacklist", Json{{"id", "bl_1"}, {"reason", t}});
        // Served whatever role signs in. When the trunk list stays empty for a company
        // administrator, that shows the client did not ask, not that the service had nothing to
        // give.
        one("/api/carrier-trunks", Json{{"id", "trunk_1"}, {"carrier_name", t}});
    }

    // The shown text of the first row of each list, "-" for an empty list.
    QStringList hub() const
    {
        const QuorvexController& c = *f.controller;
        // The emptiness check has to come before first(), which must not be called on an empty
        // QList. The "-" mark also lets one string comparison tell an empty list from a list
        // holding an old row.
        const auto first = [](const auto& list, auto field) { return list.isEmpty() ? QStringLiteral("-") : field(list.first()); };
        // Each entry must sit at the index its path has in kHubPaths, since callers compare by
        // position. Each accessor picks the field that serveHub() filled with the tag: for
        // extensions the caller name, for the blacklist the reason.
        return {first(c.admin()->extensions(), [](const PbxExtension& r) { return r.callerIdName; }),
                first(c.admin()->queues(), [](const PbxQueue& r) { return r.name; }),
                first(c.admin()->dids(), [](const PbxDid& r) { return r.phoneNumber; }),
                first(c.admin()->ringGroups(), [](const PbxRingGroup& r) { return r.name; }),
                first(c.admin()->ivrs(), [](const PbxIvr& r) { return r.name; }),
                first(c.admin()->conferences(), [](const PbxConference& r) { return r.name; }),
                first(c.admin()->recordings(), [](const PbxRecording& r) { return r.name; }),
                first(c.admin()->timeConditions(), [](const PbxTimeCondition& r) { return r.name; }),
                first(c.admin()->outboundRoutes(), [](const PbxOutboundRoute& r) { return r.name; }),
                first(c.admin()->blacklistItems(), [](const PbxBlacklistItem& r) { return r.reason; }),
                first(c.admin()->carrierTrunks(), [](const PbxCarrierTrunk& r) { return r.carrierName; })};
    }

    // The value hub() gives when each list holds the same text: all("after") is "after" eleven
    // times, and all("-") means that the whole hub is empty.
    static QStringList all(const QString& tag) { return QStringList(kHubPaths.size(), tag); }

    // Signs in with `role` and waits for the hub load the sign-in's refresh starts.
    void signInAs(const QString& role)
    {
        // Must come before the sign-in, because the refresh started by the sign-in already reads
        // these answers. After signInAs() the readable lists therefore show "first".
        serveHub(QStringLiteral("first"));
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, sampleUser(QStringLiteral("admin@sample.test"), role));
        // Without this wait, reads started by the sign-in could arrive after a test has cleared
        // the recorded requests and be counted as its own.
        f.settleRefreshReads();
    }

    // Moves the hub from the sign-in's "first" to a text the test chooses, and proves that it got
    // there. It expects all eleven lists to be filled, so it suits a super administrator; for
    // other roles the trunk entry would be "-" and the comparison would fail.
    void loadHub(const QString& tag)
    {
        serveHub(tag);
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(hub(), all(tag));
        // From here hubReads() counts only what the test itself causes.
        f.service->clearRequests();
    }

    // Adds up the reads of the eleven lists. After loadHub(), 0 means that nothing was reloaded,
    // and a single full reload by a super administrator gives 11.
    int hubReads() const
    {
        int reads = 0;
        for (const QString& path : kHubPaths)
            reads += f.service->countOf("GET", path);
        return reads;
    }

private Q_SLOTS:
    // QtTest runs this before each test function and, where there is a data table, before each
    // row, so each row signs in for itself.
    void init() { f.setUp(this); }
    void cleanup() { f.tearDown(); }

    void hubLoadFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        // How many paths, counted from the front of kHubPaths, the role may read: 1 is the
        // extensions alone, 10 is everything but the carrier trunks, 11 is the whole list.
        QTest::addColumn<int>("lists");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("agent: extensions alone") << "agent" << 1 << false;
        QTest::newRow("company administrator: ten lists") << "tenant_admin" << 10 << false;
        QTest::newRow("reseller administrator: ten lists") << "reseller_admin" << 10 << false;
        QTest::newRow("super administrator: the carrier trunks too") << "super_admin" << 11 << true;
    }
    void hubLoadFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(int, lists);
        QFETCH(bool, superAdmin);
        signInAs(role);
        QCOMPARE(f.controller->isSuperAdminUser(), superAdmin);
        // The sign-in has already loaded the hub once. Clearing the record here makes the expected
        // count exactly one read for each path from the explicit load below.
        f.service->clearRequests();
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        // For a company administrator, `lists` is 10, so indexes 0 to 9 expect one read and index
        // 10, the carrier trunks, expects none. A list read twice fails as well as a list not
        // read.
        for (int i = 0; i < kHubPaths.size(); ++i)
            QCOMPARE(f.service->countOf("GET", kHubPaths[i]), i < lists ? 1 : 0);
        // What a role may not read stays empty, whatever the service would answer.
        QStringList expected = all(QStringLiteral("first"));
        // Overwrites the tail of the expected texts. For an agent, only index 0 keeps "first" and
        // the other ten become "-".
        for (int i = lists; i < kHubPaths.size(); ++i)
            expected[i] = QStringLiteral("-");
        QCOMPARE(hub(), expected);
    }

    // Tells two cases apart: an answer that says there are no rows must clear the list, while a
    // failed read must leave the rows already held. The sign-in put one row in each list, so both
    // outcomes can be seen.
    void emptyAnswerEmptiesFailedAnswerKeeps()
    {
        signInAs(QStringLiteral("tenant_admin"));
        f.service->on("GET", QStringLiteral("/api/queues"), Reply::json(Json::array()));
        // A 500 with a well-formed JSON body. The status decides, so the body must not be taken
        // for an empty list.
        f.service->on("GET", QStringLiteral("/api/dids"), Reply::json(500, Json{{"error", "down"}}));
        // The rows may also come wrapped in an object under the list's name. An empty wrapped
        // array has to count as "no rows", just like the bare array above.
        f.service->on("GET", QStringLiteral("/api/ivrs"), Reply::json(Json{{"ivrs", Json::array()}}));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QVERIFY(f.controller->admin()->queues().isEmpty());
        // The one row is the one loaded by the sign-in.
        QCOMPARE(f.controller->admin()->dids().size(), 1);
        QVERIFY(f.controller->admin()->ivrs().isEmpty());
    }

    // Each list is replaced as its own answer lands; the flag holds until the last one.
    void loadingFlagAndListsAsTheyArrive()
    {
        signInAs(QStringLiteral("tenant_admin"));
        serveHub(QStringLiteral("second"));
        // Registered after serveHub() so that it replaces the queue answer set there. The other
        // lists answer at once and this one waits, which opens the window in which the load is
        // half done.
        f.service->on("GET", QStringLiteral("/api/queues"),
                      Reply::held(Reply::json(Json::array({Json{{"id", "q_9"}, {"name", "late"}}}))));
        QSignalSpy adminChanged(f.controller->admin(), &AdminArea::changed);
        // The task is kept, not awaited, so the test can look at the area while the load runs.
        // QCoro tasks start running when called, up to their first suspension, which is why the
        // flag can be checked on the next line without turning the event loop.
        QCoro::Task<void> load = f.controller->admin()->fetchPbxHubData();
        QVERIFY(f.controller->admin()->pbxHubLoading());
        QTRY_COMPARE(f.controller->admin()->extensions().first().callerIdName, QStringLiteral("second"));
        // The blacklist is the last path a company administrator reads, and the held queue list
        // comes well before it. Its new text shows that a slow list does not keep later ones from
        // being shown.
        QTRY_COMPARE(f.controller->admin()->blacklistItems().first().reason, QStringLiteral("second"));
        QVERIFY(f.controller->admin()->pbxHubLoading());
        // The queues still hold the sign-in's row. They were not cleared when the load began, so a
        // screen has something to show while it waits.
        QCOMPARE(f.controller->admin()->queues().first().name, QStringLiteral("first"));
        // The held read must have reached the service before releaseHeld() is called; released too
        // early, there would be nothing to let go.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.service->releaseHeld();
        QCoro::waitFor(load);
        QVERIFY(!f.controller->admin()->pbxHubLoading());
        QCOMPARE(f.controller->admin()->queues().first().name, QStringLiteral("late"));
        // Ten lists land for this role, and the loading flag changes as well, so at least eleven
        // signals are expected. The bound is a minimum because the exact number of flag signals is
        // not part of the rule.
        QVERIFY(adminChanged.size() >= 11);
    }

    // Covers both halves of signing out during a load: the lists and the flag are cleared at once,
    // and an answer that arrives afterwards is not written into the emptied area.
    void signOutEmptiesTheListsAndDropsLateAnswers()
    {
        signInAs(QStringLiteral("super_admin"));
        // Its row differs from the served "first", so if the late answer were stored, hub() would
        // begin with "late".
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::held(Reply::json(Json::array({Json{{"id", "ext_7"}, {"caller_id_name", "late"}}}))));
        QCoro::Task<void> load = f.controller->admin()->fetchPbxHubData();
        // Signing out before the read is out would not test a late answer at all, so the test
        // waits until the service holds it.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        QCOMPARE(hub(), all(QStringLiteral("-")));
        // The flag must drop with the sign-out itself. The read is still unanswered here, so the
        // flag cannot have been lowered by the load's normal end.
        QVERIFY(!f.controller->admin()->pbxHubLoading());
        f.service->releaseHeld();
        // The interrupted load still has to finish; a task left suspended for good would hang
        // here. The comparison after it repeats the one above, now that the late answer has had
        // its chance.
        QCoro::waitFor(load);
        QCOMPARE(hub(), all(QStringLiteral("-")));
        QVERIFY(!f.controller->admin()->pbxHubLoading());
    }

    // One row for each write. `rawPath` is the path as encoded on the wire, `body` is compared
    // byte for byte, key order included, and `success` and `refused` are the texts returned to the
    // screen. `refused` is the fallback used when a 500 gives no readable reason; some kinds put
    // the status into it and others do not.
    void writes_data()
    {
        QTest::addColumn<WriteCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("refused");

        const QByteArray ext = "/api/extensions/" + kEncodedId;
        QTest::newRow("createExtension")
            << WriteCall{[](QuorvexController& c) {
                   // The caller number is left unset, and the expected body carries the extension
                   // number 1001 in its place. The forwarding target is also unset but is sent as
                   // an empty string.
                   const PbxExtensionDraft draft{.tenantId = "tnt_1",
                                                 .extensionNumber = "1001",
                                                 .callerIdName = "Front Desk",
                                                 .sipPassword = QStringLiteral("pw-secret-1"),
                                                 .voicemailPin = QStringLiteral("1234"),
                                                 .recordingPolicy = "always"};
                   return c.admin()->createExtension(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/extensions")
            << QByteArray(R"({"tenant_id":"tnt_1","extension_number":"1001","caller_id_name":"Front Desk","caller_id_number":"1001","sip_password":"pw-secret-1","voicemail_pin":"1234","recording_policy":"always","forward_to":""})")
            << "Provisioned SIP Extension 1001 on FreeSWITCH!" << "Could not create extension (500).";
        QTest::newRow("updateExtension")
            << WriteCall{[](QuorvexController& c) {
                   // The record supplies the id for the path and the number for the message
                   // "Updated Ext 1001 settings"; neither is part of the body.
                   PbxExtension e = withId(PbxExtension{}, kId);
                   e.extensionNumber = QStringLiteral("1001");
                   // Recording policy, forwarding and do-not-disturb are set here yet missing from
                   // the expected body, because they go out in a second request to the /features
                   // path. The voicemail PIN is unset and so is left out altogether.
                   // extensionSavesInTwoSteps() checks the second request.
                   const PbxExtensionDraft draft{.callerIdName = "Front Desk",
                                                 .callerIdNumber = "+13125550100",
                                                 .sipPassword = QStringLiteral("newpass123"),
                                                 .recordingPolicy = "never",
                                                 .forwardTo = "1002",
                                                 .webrtcEnabled = false,
                                                 .status = "active",
                                                 .dndEnabled = true};
                   return c.admin()->updateExtension(e, draft);
               }}
            << QByteArray("PUT") << ext
            << QByteArray(R"({"caller_id_name":"Front Desk","caller_id_number":"+13125550100","webrtc_enabled":false,"status":"active","sip_password":"newpass123"})")
            << "Updated Ext 1001 settings on FreeSWITCH." << "Extension update failed (500).";
        // Deletes carry no body, so the expected bytes are empty.
        QTest::newRow("deleteExtension")
            << WriteCall{[](QuorvexController& c) { return c.admin()->deleteExtension(kId); }} << QByteArray("DELETE") << ext
            << QByteArray() << "Deleted SIP extension." << "Could not delete extension.";

        const QByteArray queue = "/api/queues/" + kEncodedId;
        QTest::newRow("createQueue")
            << WriteCall{[](QuorvexController& c) {
                   // Sets each field that a new queue sends, so a key dropped, renamed or moved in
                   // the body shows up in the comparison. The message names the queue's extension
                   // and then its name: "500 (Front Desk)".
                   const PbxQueueDraft draft{.tenantId = "tnt_1",
                                             .name = "Front Desk",
                                             .queueExtension = "500",
                                             .strategy = "longest-idle-agent",
                                             .maxWaitSec = 180,
                                             .slaTargetSec = 20,
                                             .agents = {"1002", "1005"},
                                             .overflowType = "voicemail",
                                             .overflowTarget = "1001",
                                             .callbackEnabled = true,
                                             .backupAgents = {"1001"},
                                             .backupAfterSec = 60};
                   return c.admin()->createQueue(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/queues")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Front Desk","queue_extension":"500","strategy":"longest-idle-agent","max_wait_sec":180,"sla_target_sec":20,"agents":["1002","1005"],"overflow_type":"voicemail","overflow_target":"1001","callback_enabled":true,"backup_agents":["1001"],"backup_after_sec":60})")
            << "Created ACD Queue 500 (Front Desk)." << "Could not create queue.";
        QTest::newRow("updateQueue")
            << WriteCall{[](QuorvexController& c) {
                   // An update sends neither the company nor the queue's extension. The empty
                   // backup list must still go out as [], since leaving the key out would not tell
                   // the service to clear the backups.
                   const PbxQueueDraft draft{.name = "Front Desk",
                                             .strategy = "round-robin",
                                             .maxWaitSec = 240,
                                             .agents = {"1002"},
                                             .overflowType = "ivr",
                                             .overflowTarget = "ivr_main",
                                             .callbackEnabled = false,
                                             .backupAgents = {},
                                             .backupAfterSec = 90,
                                             .status = "active"};
                   return c.admin()->updateQueue(kId, draft);
               }}
            << QByteArray("PUT") << queue
            << QByteArray(R"({"name":"Front Desk","strategy":"round-robin","max_wait_sec":240,"agents":["1002"],"overflow_type":"ivr","overflow_target":"ivr_main","callback_enabled":false,"backup_agents":[],"backup_after_sec":90,"status":"active"})")
            << "Updated Queue \"Front Desk\"." << "Queue update failed.";
        QTest::newRow("deleteQueue") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteQueue(kId); }}
                                     << QByteArray("DELETE") << queue << QByteArray() << "Deleted call queue."
                                     << "Could not delete queue.";

        const QByteArray group = "/api/ring-groups/" + kEncodedId;
        QTest::newRow("createRingGroup")
            << WriteCall{[](QuorvexController& c) {
                   // The empty second member is sent as it stands, so the body holds ["1006",""].
                   // The area does not trim the list on the way.
                   const PbxRingGroupDraft draft{.tenantId = "tnt_1",
                                                 .name = "Clinicians",
                                                 .groupExtension = "602",
                                                 .strategy = "sequential",
                                                 .members = {"1006", ""},
                                                 .ringTimeout = 20,
                                                 .fallbackType = "voicemail",
                                                 .fallbackTarget = "1006"};
                   return c.admin()->createRingGroup(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/ring-groups")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Clinicians","group_extension":"602","strategy":"sequential","members":["1006",""],"ring_timeout":20,"fallback_type":"voicemail","fallback_target":"1006"})")
            << "Created Ring Group 602 (Clinicians)." << "Could not create ring group.";
        QTest::newRow("updateRingGroup")
            << WriteCall{[](QuorvexController& c) {
                   // The group's extension and company are left out of the update's body; the name
                   // is what appears in the success text.
                   const PbxRingGroupDraft draft{.name = "Clinicians",
                                                 .strategy = "simultaneous",
                                                 .members = {"1006", "1007"},
                                                 .ringTimeout = 25,
                                                 .fallbackType = "queue",
                                                 .fallbackTarget = "500"};
                   return c.admin()->updateRingGroup(withId(PbxRingGroup{}, kId), draft);
               }}
            << QByteArray("PUT") << group
            << QByteArray(R"({"name":"Clinicians","strategy":"simultaneous","members":["1006","1007"],"ring_timeout":25,"fallback_type":"queue","fallback_target":"500"})")
            << "Updated Ring Group \"Clinicians\"." << "Ring group update failed.";
        QTest::newRow("deleteRingGroup") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteRingGroup(kId); }}
                                         << QByteArray("DELETE") << group << QByteArray() << "Deleted ring group."
                                         << "Could not delete ring group.";

        const QByteArray ivr = "/api/ivrs/" + kEncodedId;
        QTest::newRow("createIvr")
            << WriteCall{[](QuorvexController& c) {
                   // Each key's text is turned into an action object: "queue:501" becomes a
                   // transfer with the parameter 501, and "hangup" becomes the hangup action with
                   // an empty parameter. The keys leave in the order given, "1" before "0".
                   const PbxIvrDraft draft{.tenantId = "tnt_1",
                                           .name = "Main Menu",
                                           .greetingAudioPath = "ivr/welcome.wav",
                                           .timeout = 6,
                                           .keys = TextMap{{"1", "queue:501"}, {"0", "hangup"}}};
                   return c.admin()->createIvr(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/ivrs")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Main Menu","greeting_audio_path":"ivr/welcome.wav","timeout":6,"digit_actions":{"1":{"action":"transfer","param":"501"},"0":{"action":"hangup","param":""}}})")
            << "Created IVR Menu \"Main Menu\"." << "Could not create IVR.";
        QTest::newRow("updateIvr")
            << WriteCall{[](QuorvexController& c) {
                   // No loaded menu has the id kId, so there are no stored entries to carry over
                   // and the body holds just the key given here. ivrSaveKeepsTheServiceEntries()
                   // covers the case where the menu is loaded.
                   const PbxIvrDraft draft{.name = "Main Menu",
                                           .greetingAudioPath = "ivr/welcome.wav",
                                           .timeout = 5,
                                           .status = "active",
                                           .keys = TextMap{{"1", "queue:501"}}};
                   return c.admin()->updateIvr(kId, draft);
               }}
            << QByteArray("PUT") << ivr
            << QByteArray(R"({"name":"Main Menu","greeting_audio_path":"ivr/welcome.wav","timeout":5,"status":"active","digit_actions":{"1":{"action":"transfer","param":"501"}}})")
            << "Updated IVR \"Main Menu\"." << "IVR update failed.";
        QTest::newRow("deleteIvr") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteIvr(kId); }}
                                   << QByteArray("DELETE") << ivr << QByteArray() << "Deleted IVR menu."
                                   << "Could not delete IVR.";

        const QByteArray did = "/api/dids/" + kEncodedId;
        QTest::newRow("createDid")
            << WriteCall{[](QuorvexController& c) {
                   // Signed in as a super administrator, so the rate per minute is part of the
                   // body; for a company administrator it is left out, as
                   // didRateOnlyFromTheSuperAdministrator() shows. The message is built from the
                   // number and the routing label.
                   const PbxDidDraft draft{.tenantId = "tnt_1",
                                           .phoneNumber = "+13125550100",
                                           .countryCode = "+1",
                                           .routingType = QStringLiteral("ivr"),
                                           .routingTargetLabel = QStringLiteral("Main Menu"),
                                           .monthlyRental = 4.5,
                                           .inboundRatePerMin = 0.0085};
                   return c.admin()->createDid(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/dids")
            << QByteArray(R"({"tenant_id":"tnt_1","phone_number":"+13125550100","country_code":"+1","routing_type":"ivr","routing_target_label":"Main Menu","monthly_rental":4.5,"inbound_rate_per_min":0.0085})")
            << "Assigned Inbound DID +13125550100 → Main Menu." << "Could not create DID.";
        QTest::newRow("updateDid")
            << WriteCall{[](QuorvexController& c) {
                   // The number serves the message alone: an update cannot change it, and it is
                   // missing from the expected body.
                   PbxDid d = withId(PbxDid{}, kId);
                   d.phoneNumber = QStringLiteral("+13125550100");
                   // Optional fields left unset are not sent. With no routing label in the draft,
                   // the body has no routing_target_label key, so the service is not told to blank
                   // it.
                   const PbxDidDraft draft{.routingType = QStringLiteral("queue"), .inboundRatePerMin = 0.01, .status = "active"};
                   return c.admin()->updateDid(d, draft);
               }}
            << QByteArray("PUT") << did << QByteArray(R"({"routing_type":"queue","status":"active","inbound_rate_per_min":0.01})")
            << "Updated DID +13125550100 routing." << "DID update failed.";
        QTest::newRow("deleteDid") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteDid(kId); }}
                                   << QByteArray("DELETE") << did << QByteArray() << "Removed inbound DID."
                                   << "Could not delete DID.";

        const QByteArray conf = "/api/conferences/" + kEncodedId;
        QTest::newRow("createConference")
            << WriteCall{[](QuorvexController& c) {
                   const PbxConferenceDraft draft{.tenantId = "tnt_1",
                                                  .name = "Partners Huddle",
                                                  .roomNumber = "3000",
                                                  .memberPin = "2468",
                                                  .moderatorPin = "8642",
                                                  .recordConference = false,
                                                  .maxMembers = 10};
                   return c.admin()->createConference(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/conferences")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Partners Huddle","room_number":"3000","member_pin":"2468","moderator_pin":"8642","record_conference":false,"max_members":10})")
            << "Created Conference Bridge 3000 (Partners Huddle)." << "Could not create conference.";
        QTest::newRow("updateConference")
            << WriteCall{[](QuorvexController& c) {
                   // An empty member PIN is sent as "", so a PIN can be removed. The extension's
                   // SIP password behaves differently: an empty one is left out of the request.
                   const PbxConferenceDraft draft{.name = "Partners Huddle",
                                                  .memberPin = "",
                                                  .moderatorPin = "8642",
                                                  .recordConference = true,
                                                  .maxMembers = 12,
                                                  .status = "active"};
                   return c.admin()->updateConference(withId(PbxConference{}, kId), draft);
               }}
            << QByteArray("PUT") << conf
            << QByteArray(R"({"name":"Partners Huddle","member_pin":"","moderator_pin":"8642","record_conference":true,"max_members":12,"status":"active"})")
            << "Updated Conference \"Partners Huddle\"." << "Conference update failed.";
        QTest::newRow("deleteConference") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteConference(kId); }}
                                          << QByteArray("DELETE") << conf << QByteArray() << "Deleted conference bridge."
                                          << "Could not delete conference.";

        const QByteArray hours = "/api/time-conditions/" + kEncodedId;
        QTest::newRow("createTimeCondition")
            << WriteCall{[](QuorvexController& c) {
                   // Opening hours travel as one text, and each of the two destinations as a type
                   // and a target.
                   const PbxTimeConditionDraft draft{.tenantId = "tnt_1",
                                                     .name = "Downtown Clinic Hours",
                                                     .timezone = "America/Chicago",
                                                     .businessHours = "Mon-Fri 08:00-18:00",
                                                     .openDestType = "ivr",
                                                     .openDestTarget = "Main Menu",
                                                     .closedDestType = "ivr",
                                                     .closedDestTarget = "After-Hours Menu",
                                                     .holidayMode = false};
                   return c.admin()->createTimeCondition(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/time-conditions")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Downtown Clinic Hours","timezone":"America/Chicago","business_hours":"Mon-Fri 08:00-18:00","open_dest_type":"ivr","open_dest_target":"Main Menu","closed_dest_type":"ivr","closed_dest_target":"After-Hours Menu","holiday_mode":false})")
            << "Created Time Condition \"Downtown Clinic Hours\"." << "Could not create time condition.";
        QTest::newRow("deleteTimeCondition")
            << WriteCall{[](QuorvexController& c) { return c.admin()->deleteTimeCondition(kId); }} << QByteArray("DELETE") << hours
            << QByteArray() << "Deleted time condition." << "Could not delete time condition.";
        QTest::newRow("toggleTimeConditionHoliday")
            << WriteCall{[](QuorvexController& c) {
                   // The switch takes the loaded record: its id makes the path and its name makes
                   // both messages. The new state is the separate argument, which gives the "ON"
                   // in the text and the true in the body.
                   PbxTimeCondition t = withId(PbxTimeCondition{}, kId);
                   t.name = QStringLiteral("Downtown Clinic Hours");
                   return c.admin()->toggleTimeConditionHoliday(t, true);
               }}
            << QByteArray("PUT") << hours + "/holiday" << QByteArray(R"({"holiday_mode":true})")
            << "Downtown Clinic Hours: Holiday Mode ON." << "Could not switch Holiday Mode ON for Downtown Clinic Hours.";

        const QByteArray recording = "/api/recordings/" + kEncodedId;
        QTest::newRow("createRecording")
            << WriteCall{[](QuorvexController& c) {
                   // A spoken prompt has no audio address, and the empty text is sent all the
                   // same, so the body keeps the same keys for either source.
                   const PbxRecordingDraft draft{.tenantId = "tnt_1",
                                                 .name = "Welcome Greeting",
                                                 .category = "ivr",
                                                 .sourceType = "tts",
                                                 .textPrompt = "Thank you for calling.",
                                                 .audioUrl = "",
                                                 .durationSec = 12};
                   return c.admin()->createRecording(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/recordings")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"Welcome Greeting","category":"ivr","source_type":"tts","text_prompt":"Thank you for calling.","audio_url":"","duration_sec":12})")
            << "Added Recording / Prompt \"Welcome Greeting\"." << "Could not create recording.";
        QTest::newRow("deleteRecording") << WriteCall{[](QuorvexController& c) { return c.admin()->deleteRecording(kId); }}
                                         << QByteArray("DELETE") << recording << QByteArray() << "Deleted recording."
                                         << "Could not delete recording.";

        QTest::newRow("createCarrierTrunk")
            << WriteCall{[](QuorvexController& c) {
                   // The priority is not set here, and the expected body has "priority":1, the
                   // value a new trunk gets by default. The message joins host and port as
                   // sip.telnyx.com:5061.
                   const PbxCarrierTrunkDraft draft{.carrierName = "Telnyx Primary",
                                                    .host = "sip.telnyx.com",
                                                    .port = 5061,
                                                    .transport = "tls",
                                                    .username = "northwind",
                                                    .password = "trunk-secret",
                                                    .prefix = "",
                                                    .registerRequired = true,
                                                    .fromDomain = "northwind.test",
                                                    .srtpEnabled = true};
                   return c.admin()->createCarrierTrunk(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/carrier-trunks")
            << QByteArray(R"({"carrier_name":"Telnyx Primary","host":"sip.telnyx.com","port":5061,"transport":"tls","username":"northwind","password":"trunk-secret","prefix":"","priority":1,"register_required":true,"from_domain":"northwind.test","srtp_enabled":true})")
            << "Added SIP Trunk \"Telnyx Primary\" (sip.telnyx.com:5061)." << "Could not add carrier trunk.";
        QTest::newRow("deleteCarrierTrunk")
            << WriteCall{[](QuorvexController& c) { return c.admin()->deleteCarrierTrunk(kId); }} << QByteArray("DELETE")
            << "/api/carrier-trunks/" + kEncodedId << QByteArray() << "Removed carrier trunk." << "Could not remove trunk.";

        QTest::newRow("createBlacklistEntry")
            << WriteCall{[](QuorvexController& c) {
                   // Plain arguments instead of a draft, all of them text: company, number or
                   // prefix, reason, direction. The compiler cannot catch two that are swapped,
                   // but the body comparison does.
                   return c.admin()->createBlacklistEntry("tnt_1", "+1900", "Premium-rate numbers", "outbound");
               }}
            << QByteArray("POST") << QByteArray("/api/blacklist")
            << QByteArray(R"({"tenant_id":"tnt_1","number_or_prefix":"+1900","reason":"Premium-rate numbers","direction":"outbound"})")
            << "Blocked +1900 (outbound)." << "Could not add blacklist rule.";
        QTest::newRow("deleteBlacklistEntry")
            << WriteCall{[](QuorvexController& c) { return c.admin()->deleteBlacklistEntry(kId); }} << QByteArray("DELETE")
            << "/api/blacklist/" + kEncodedId << QByteArray() << "Removed blacklist rule."
            << "Could not remove blacklist rule.";

        QTest::newRow("createOutboundRoute")
            << WriteCall{[](QuorvexController& c) {
                   // The success text shows the dial prefix, 011, after the name. The empty backup
                   // trunk is sent as an empty string.
                   const PbxOutboundRouteDraft draft{.tenantId = "tnt_1",
                                                     .name = "International",
                                                     .dialPrefix = "011",
                                                     .outboundCid = "+13125550100",
                                                     .primaryTrunk = "telnyx_primary",
                                                     .backupTrunk = "",
                                                     .stripDigits = 3,
                                                     .prepend = "+",
                                                     .priority = 2,
                                                     .pinProtected = true};
                   return c.admin()->createOutboundRoute(draft);
               }}
            << QByteArray("POST") << QByteArray("/api/outbound-routes")
            << QByteArray(R"({"tenant_id":"tnt_1","name":"International","dial_prefix":"011","outbound_cid":"+13125550100","primary_trunk":"telnyx_primary","backup_trunk":"","strip_digits":3,"prepend":"+","priority":2,"pin_protected":true})")
            << "Created Outbound Route \"International\" (011)." << "Could not create outbound route.";
    }
    // Runs the same write three times against changing answers: refused with a reason, refused
    // without one, then accepted. The hub holds "before" while the service already offers "after",
    // so the texts in hub() tell whether a reload took place.
    void writes()
    {
        QFETCH(WriteCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, body);
        QFETCH(QString, success);
        QFETCH(QString, refused);
        // The fake service is keyed by the decoded path, whereas the recorded request also keeps
        // the raw one. "/api/queues/x%2F1%20%3F" is registered as "/api/queues/x/1 ?", and the
        // encoded form is compared further down.
        const QString path = QUrl::fromPercentEncoding(rawPath);
        // This role reads all eleven lists, which loadHub() and the count of reloads below need,
        // and it may send a DID's rate.
        signInAs(QStringLiteral("super_admin"));
        loadHub(QStringLiteral("before"));
        // Were the hub reloaded, it would show this.
        serveHub(QStringLiteral("after"));

        // Refused with the service's own text, then with none: the lists stay, no reload.
        // Each failure is also kept once, for a form that stays open with it.
        f.service->on(method, path, Reply::json(422, Json{{"error", "Refused by the service"}}));
        // The reason in the answer's "error" field replaces the client's own wording for every
        // kind of write.
        QCOMPARE(QCoro::waitFor(call.run(*f.controller)), QStringLiteral("Refused by the service"));
        QCOMPARE(f.controller->admin()->takeWriteFailure(), std::optional<QString>(QStringLiteral("Refused by the service")));
        // Taking the failure removes it. A second take gives nothing, so a form cannot show the
        // same failure again later.
        QVERIFY(!f.controller->admin()->takeWriteFailure());
        // An HTML page holds no reason that could be shown, so the row's fallback text is expected
        // and none of the markup may reach the user. The failure is deliberately not taken
        // afterwards, which leaves one for the accepted write to clear.
        f.service->on(method, path, Reply::text(500, "<html>Internal error</html>", "text/html"));
        QCOMPARE(QCoro::waitFor(call.run(*f.controller)), refused);
        QCOMPARE(hub(), all(QStringLiteral("before")));
        // Covers both refusals, as the record was last cleared at the end of loadHub().
        QCOMPARE(hubReads(), 0);

        // Accepted: the request as sent, and the hub reloaded before the answer.
        f.service->clearRequests();
        // The same 201 answers the PUT and DELETE rows too, so success cannot depend on a 200.
        f.service->on(method, path, Reply::json(201, Json{{"ok", true}}));
        // Needed by updateExtension alone, whose second step goes to this path; the other rows do
        // not ask for it.
        f.service->on("PUT", path + QStringLiteral("/features"), Reply::json(Json::object()));
        QCOMPARE(QCoro::waitFor(call.run(*f.controller)), success);
        // A success clears the failure no one took.
        QVERIFY(!f.controller->admin()->takeWriteFailure());
        // The write has to be the first request recorded. The extension's features step and the
        // reload's reads come after it.
        const RecordedRequest sent = f.service->requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.rawPath, rawPath);
        QCOMPARE(sent.body, body);
        // Read straight after the answer, without turning the event loop. It passes only if the
        // write waited for the reload before returning its text, so a screen that closes on
        // success already shows the new rows.
        QCOMPARE(hub(), all(QStringLiteral("after")));
        // Eleven reads mean that one reload ran. A second reload would make it 22.
        QCOMPARE(hubReads(), kHubPaths.size());
    }

    // Mend: the area took any value from any caller; only the sheets checked. It refuses
    // what the forms refuse, unsent, with the form's own text, kept for a form that stays open.
    void valuesTheFormsRefuseAreRefusedUnsent_data()
    {
        QTest::addColumn<WriteCall>("call");
        QTest::addColumn<QString>("refusal");
        // The parameters are wait, backup delay and answer goal, while the fields are filled in
        // declaration order, as designated initialisers require. Each row below spoils one value
        // and keeps the others ordinary, so the text returned can be traced to that value.
        const auto queue = [](int longestWait, int backupDelay, int answerGoal) {
            return PbxQueueDraft{.tenantId = "tnt_1", .name = "Front Desk", .queueExtension = "500",
                                 .maxWaitSec = longestWait, .slaTargetSec = answerGoal, .agents = {"1002"},
                                 .backupAfterSec = backupDelay};
        };
        // The limits themselves are allowed: 10 and 3600 are the ends of the range, and the rows
        // try 9 and 3601, one step outside on each side.
        const QString wait = QStringLiteral("Longest wait must be between 10 and 3600 seconds.");
        // The lambda copies `queue` because the row outlives this data function. A capture by
        // reference would point to a local that is gone when the test runs.
        QTest::newRow("a new queue's wait of 9 s") << WriteCall{[queue](QuorvexController& c) {
            return c.admin()->createQueue(queue(9, 0, 20));
        }} << wait;
        // One limit is tried through a create and the other through an update, so the check is
        // shown to guard both ways in.
        QTest::newRow("a queue's wait of 3601 s") << WriteCall{[queue](QuorvexController& c) {
            return c.admin()->updateQueue(QStringLiteral("q_1"), queue(3601, 0, 20));
        }} << wait;
        // The wait of 120 is within its range, which leaves the delay of -5 as the reason for the
        // refusal.
        QTest::newRow("a negative backup delay") << WriteCall{[queue](QuorvexController& c) {
            return c.admin()->updateQueue(QStringLiteral("q_1"), queue(120, -5, 20));
        }} << "The backup delay must be a whole number of seconds.";
        QTest::newRow("a negative answer goal") << WriteCall{[queue](QuorvexController& c) {
            return c.admin()->createQueue(queue(120, 0, -1));
        }} << "The answer goal must be a whole number of seconds.";
        // Gives the ring time as the only variable part; the other fields are those of an ordinary
        // group.
        const auto group = [](int ringTime) {
            return PbxRingGroupDraft{.tenantId = "tnt_1", .name = "Clinicians", .groupExtension = "602",
                                     .members = {"1006"}, .ringTimeout = ringTime};
        };
        // The range is 5 to 120, and the rows use 4 and 121, the nearest values outside it.
        const QString ring = QStringLiteral("Ring time must be between 5 and 120 seconds.");
        QTest::newRow("a ring time of 4 s") << WriteCall{[group](QuorvexController& c) {
            return c.admin()->createRingGroup(group(4));
        }} << ring;
        QTest::newRow("a ring time of 121 s") << WriteCall{[group](QuorvexController& c) {
            return c.admin()->updateRingGroup(withId(PbxRingGroup{}, QStringLiteral("rg_1")), group(121));
        }} << ring;
        const auto trunk = [](int port) {
            return PbxCarrierTrunkDraft{.carrierName = "Telnyx", .host = "sip.telnyx.com", .port = port,
                                        .transport = "udp"};
        };
        const QString port = QStringLiteral("The port must be between 1 and 65535.");
        // A TCP or UDP port is a 16-bit number, so nothing above 65535 can be used. 99999 still
        // fits an int, so the field's type alone would not stop it.
        QTest::newRow("port 99999") << WriteCall{[trunk](QuorvexController& c) {
            return c.admin()->createCarrierTrunk(trunk(99999));
        }} << port;
        // Zero fits in 16 bits but names no port one can connect to, so the lower limit is 1.
        QTest::newRow("port 0") << WriteCall{[trunk](QuorvexController& c) {
            return c.admin()->createCarrierTrunk(trunk(0));
        }} << port;
    }
    void valuesTheFormsRefuseAreRefusedUnsent()
    {
        QFETCH(WriteCall, call);
        QFETCH(QString, refusal);
        signInAs(QStringLiteral("super_admin"));
        f.service->clearRequests();
        // Accepts any method on any API path. If a bad value were sent after all, the write would
        // succeed and return another text, so the test cannot pass on a refusal made by the
        // service.
        f.service->on("*", QStringLiteral("/api/*"), Reply::json(201, Json{{"ok", true}}));
        QCOMPARE(QCoro::waitFor(call.run(*f.controller)), refusal);
        QCOMPARE(f.controller->admin()->takeWriteFailure(), std::optional<QString>(refusal));
        // A request sent without being awaited might still be on its way when the refusal is
        // returned. The round trip gives it time to reach the service and be recorded before the
        // list is examined.
        QVERIFY(f.roundTrip());
        // The health read is the one request allowed here. A write would break the comparison, and
        // so would a reload of the hub.
        for (const RecordedRequest& request : f.service->requests())
            QCOMPARE(request.method + ' ' + request.path.toUtf8(), QByteArray("GET /api/health"));
    }

    // A list large enough to be read on a worker thread lands whole; one over the largest
    // answer read keeps what it held and is marked, so the hub can say so, until a later
    // answer is read.
    void largeListsAndListsTooLargeToRead()
    {
        signInAs(QStringLiteral("super_admin"));
        loadHub(QStringLiteral("before"));
        Json many = Json::array();
        // Each row has its own id, number and name, so the last one can be recognised: index 2999
        // gives "Desk 2999" and the number 4999.
        for (int i = 0; i < 3000; ++i)
            many.push_back(Json{{"id", "ext_" + std::to_string(i)}, {"extension_number", std::to_string(2000 + i)},
                                {"caller_id_name", "Desk " + std::to_string(i)}});
        // Guards the test's own premise. Should the worker-thread limit be raised above the size
        // of these rows, the test fails here instead of passing without having used the worker.
        QVERIFY(json::dump(many).size() >= rest::kOffThreadBytes);
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(many));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(f.controller->admin()->extensions().size(), 3000);
        // The count shows that no row was lost, and the last row that the order and the contents
        // came through the worker unharmed.
        QCOMPARE(f.controller->admin()->extensions().last().callerIdName, QStringLiteral("Desk 2999"));
        QVERIFY(!f.controller->admin()->tooLarge(PbxList::Extensions));

        // Created after the large load so that its signals are not counted; what the spy sees
        // comes from the oversized answer's load.
        QSignalSpy changed(f.controller->admin(), &AdminArea::changed);
        // One byte above the largest answer read, with status 200 and a JSON type. Size is the
        // only thing that marks it out, and the content is plain spaces because it is not meant to
        // be parsed.
        f.service->on("GET", QStringLiteral("/api/queues"), Reply::text(200, QByteArray(kMaxAnswerBytes + 1, ' '), "application/json"));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QVERIFY(f.controller->admin()->tooLarge(PbxList::Queues));
        // The mark belongs to one list. The extensions were read normally in the same load and
        // stay unmarked.
        QVERIFY(!f.controller->admin()->tooLarge(PbxList::Extensions));
        QCOMPARE(f.controller->admin()->queues().first().name, QStringLiteral("before"));
        QVERIFY(!changed.isEmpty());

        serveHub(QStringLiteral("after"));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        // An answer that can be read lifts the mark without any separate reset. The same load also
        // brings the extensions back from 3000 rows to one.
        QVERIFY(!f.controller->admin()->tooLarge(PbxList::Queues));
        QCOMPARE(hub(), all(QStringLiteral("after")));
    }

    void unreachableServiceChangesNothing()
    {
        signInAs(QStringLiteral("super_admin"));
        loadHub(QStringLiteral("before"));
        // The service takes the request and never answers, so the write can end only by its
        // time-out.
        f.service->on("DELETE", QStringLiteral("/api/blacklist/bl_1"), Reply::silence());
        // The call is handed over as a function, so the helper starts it itself and can relate the
        // end to the six-second limit. The text says that nothing was saved, and it differs from
        // the refusal texts because no answer came.
        QCOMPARE(untilTimedOut(std::chrono::seconds(6),
                               [this] { return f.controller->admin()->deleteBlacklistEntry(QStringLiteral("bl_1")); }),
                 QStringLiteral("Not saved: could not reach the server. Check your connection and try again."));
        QCOMPARE(f.controller->admin()->blacklistItems().size(), 1);
        // With the service out of reach there is no point in reading the hub again, and the row
        // whose removal was asked for is still held.
        QCOMPARE(hubReads(), 0);
    }

    void answerAfterSignOutIsDropped()
    {
        signInAs(QStringLiteral("tenant_admin"));
        // Holding the answer keeps the write suspended while the user signs out.
        f.service->on("DELETE", QStringLiteral("/api/queues/q_1"), Reply::held(Reply::json(Json::object())));
        QCoro::Task<QString> write = f.controller->admin()->deleteQueue(QStringLiteral("q_1"));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCoro::waitFor(f.controller->logout());
        // Cleared after the sign-out and before the release, so a reload set off by the late
        // answer would be the only source of hub reads.
        f.service->clearRequests();
        f.service->releaseHeld();
        // An empty text means that there is nothing to tell: the service did delete the queue, but
        // the session that asked is over, and a message would appear to whoever signs in next.
        QCOMPARE(QCoro::waitFor(write), QString());
        QCOMPARE(hubReads(), 0);
        QVERIFY(f.controller->admin()->queues().isEmpty());
    }

    // A write whose reload is still out when the controller goes ends with nothing to say
    // and touches nothing of it.
    void aWriteWhoseReloadOutlivesTheController()
    {
        signInAs(QStringLiteral("tenant_admin"));
        f.service->on("DELETE", QStringLiteral("/api/queues/q_1"), Reply::json(Json::object()));
        // The delete is answered at once and the reload's queue read is held. The write is thus
        // caught between its two parts, after success and before its text is returned.
        f.service->on("GET", QStringLiteral("/api/queues"), Reply::held(Reply::json(Json::array())));
        QCoro::Task<QString> write = f.controller->admin()->deleteQueue(QStringLiteral("q_1"));
        // One held request proves that the delete was accepted and the reload has begun, since
        // only the reload reads this path.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.controller->sipEngine()->releaseSpareMedia();
        // The write's coroutine is still suspended at this point. When it resumes, it must notice
        // that the controller has gone before using any member.
        delete f.controller;
        // The fixture's three pointers are cleared because cleanup() still runs tearDown() after
        // this test and must not find the deleted controller through them.
        f.controller = nullptr;
        f.appearance = nullptr;
        f.sipUa = nullptr;
        // Released only now, so the answer arrives after the deletion and the coroutine has to end
        // without its owner.
        f.service->releaseHeld();
        QCOMPARE(QCoro::waitFor(write), QString());
    }

    // A refused holiday switch or blacklist removal leaves the rule as the service holds it.
    void refusedSwitchAndRemovalKeepTheRule()
    {
        signInAs(QStringLiteral("tenant_admin"));
        f.service->on("GET", QStringLiteral("/api/time-conditions"),
                      Reply::json(Json::array({Json{{"id", "tc_1"}, {"name", "Downtown Clinic Hours"}, {"holiday_mode", false}}})));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        // A copy, not a reference into the list, so it stays valid if the list is replaced while
        // the switch is in progress.
        const PbxTimeCondition hours = f.controller->admin()->timeConditions().first();
        // The empty object carries no "error" field, so the text falls back to the client's own
        // sentence, which names both the rule and the wanted state.
        f.service->on("PUT", QStringLiteral("/api/time-conditions/tc_1/holiday"), Reply::json(404, Json::object()));
        QCOMPARE(QCoro::waitFor(f.controller->admin()->toggleTimeConditionHoliday(hours, true)),
                 QStringLiteral("Could not switch Holiday Mode ON for Downtown Clinic Hours."));
        // The holiday mode is still off: the switch is not shown as done before the service
        // agrees, so there is nothing to undo after a refusal.
        QVERIFY(!f.controller->admin()->timeConditions().first().holidayMode);
        f.service->on("DELETE", QStringLiteral("/api/blacklist/bl_1"), Reply::json(409, Json{{"error", "Rule is locked by the carrier."}}));
        QCOMPARE(QCoro::waitFor(f.controller->admin()->deleteBlacklistEntry(QStringLiteral("bl_1"))),
                 QStringLiteral("Rule is locked by the carrier."));
        QCOMPARE(f.controller->admin()->blacklistItems().first().id, QStringLiteral("bl_1"));
    }

    // The four rows cover success, a reason given, no body at all and a reason that is null. The
    // answer is kept as raw bytes so that an empty body can be one of the cases.
    void createTenant_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("created") << 201 << QByteArray(R"({"id":"ten_9"})") << "Created company Bright Smiles (brightsmiles.test).";
        QTest::newRow("refused with a reason") << 409 << QByteArray(R"({"error":"The domain is already in use."})")
                                               << "The domain is already in use.";
        QTest::newRow("refused without one") << 500 << QByteArray() << "Could not create company (500).";
        // A null "error" counts as no reason. The user gets the fallback with the status, 422, and
        // not an empty message or the word null.
        QTest::newRow("refused with a null reason") << 422 << QByteArray(R"({"error":null})")
                                                    << "Could not create company (422).";
    }
    void createTenant()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        signInAs(QStringLiteral("super_admin"));
        f.service->on("POST", QStringLiteral("/api/tenants"), Reply::text(status, answer, "application/json"));
        // No currency is set here, yet the expected body ends with "currency":"USD", which the
        // area adds itself.
        const TenantDraft company{.companyName = "Bright Smiles",
                                  .domain = "brightsmiles.test",
                                  .subdomain = "brightsmiles",
                                  .billingType = "postpaid",
                                  .walletBalance = 250.5,
                                  .maxExtensions = 20,
                                  .maxChannels = 10};
        QCOMPARE(QCoro::waitFor(f.controller->admin()->createTenant(company)), text);
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/tenants")).first().body,
                 QByteArray(R"({"company_name":"Bright Smiles","domain":"brightsmiles.test","subdomain":"brightsmiles","billing_type":"postpaid","wallet_balance":250.5,"max_extensions":20,"max_channels":10,"currency":"USD"})"));
        // No company of the client's own making: the placeholder counts the tenants held.
        QCOMPARE(f.controller->liveOps()->liveOps().activeTenants, 0);
    }

    // The settings, then the call features; a refused second step is reported, and the hub
    // reloaded, since the first step was saved.
    void extensionSavesInTwoSteps_data()
    {
        // `reloaded` states whether the extensions are read again after the write. The five rows
        // pair each outcome of the second step with a saved first step, then refuse the first
        // step.
        QTest::addColumn<int>("settingsStatus");
        QTest::addColumn<int>("featuresStatus"); // 0: no answer
        QTest::addColumn<QByteArray>("featuresAnswer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("both saved") << 200 << 200 << QByteArray("{}") << "Updated Ext 1001 settings on FreeSWITCH." << true;
        // With no reason given, the text has to say that half of the change was saved, so the user
        // knows that just the call features need another try.
        QTest::newRow("features refused") << 200 << 500 << QByteArray()
                                          << "Updated Ext 1001 settings, but its call features were not saved (500)." << true;
        // A reason from the service replaces the whole sentence about the half-saved change; the
        // reload still shows what was stored.
        QTest::newRow("features refused with a reason")
            << 200 << 422 << QByteArray(R"({"error":"Unknown recording policy."})") << "Unknown recording policy." << true;
        // No answer is treated as an unreachable service, with that text and no reload. This
        // differs from a refusal of the same step, which does lead to one.
        QTest::newRow("features unanswered") << 200 << 0 << QByteArray()
                                             << "Not saved: could not reach the server. Check your connection and try again."
                                             << false;
        // The 200 for the features is never asked for: once the settings are refused, the second
        // request must not be sent.
        QTest::newRow("settings refused") << 403 << 200 << QByteArray("{}") << "Extension update failed (403)." << false;
    }
    void extensionSavesInTwoSteps()
    {
        QFETCH(int, settingsStatus);
        QFETCH(int, featuresStatus);
        QFETCH(QByteArray, featuresAnswer);
        QFETCH(QString, text);
        QFETCH(bool, reloaded);
        signInAs(QStringLiteral("tenant_admin"));
        f.service->clearRequests();
        // Unanswered, the second step's time-out runs at the table's scale: switched to as the
        // first step is answered (that answer is read under the fixture's longer one).
        QElapsedTimer featuresSent;
        // A function in place of a fixed reply, since the time scale has to change at the very
        // moment the first step is answered. It captures locals of this test by reference and so
        // may run only while the test function is active.
        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001"), [&](const RecordedRequest&) {
            if (!featuresStatus) {
                Timing::setScale(kOperationTableScale);
                featuresSent.start();
            }
            return Reply::json(settingsStatus, Json::object());
        });
        // The scale is shared by the whole process, and a failing QCOMPARE leaves the function
        // early. The guard restores it on each way out, so later rows do not run with the shorter
        // time-outs.
        const auto restore = qScopeGuard([] { Timing::setScale(ControllerFixture::kOperationScale); });
        if (featuresStatus)
            f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001/features"),
                          Reply::text(featuresStatus, featuresAnswer, "application/json"));
        else
            f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001/features"), Reply::silence());
        // Copied out of the list, because a successful save replaces the list by reloading it.
        const PbxExtension own = f.controller->admin()->extensions().first();
        // The empty SIP password means "leave it unchanged" and is not sent, while the filled-in
        // PIN is. The empty forwarding target is sent in the second step, where it turns
        // forwarding off.
        const PbxExtensionDraft edited{.callerIdName = "Avery Admin",
                                       .callerIdNumber = "+13125550100",
                                       .sipPassword = QStringLiteral(""),
                                       .voicemailPin = QStringLiteral("4821"),
                                       .recordingPolicy = "always",
                                       .forwardTo = "",
                                       .webrtcEnabled = true,
                                       .status = "active",
                                       .dndEnabled = false};
        QCOMPARE(QCoro::waitFor(f.controller->admin()->updateExtension(own, edited)), text);
        // Given up no sooner than its time-out (a coarse timer fires at most 5 % early).
        if (!featuresStatus)
            QVERIFY2(featuresSent.elapsed() >= 6000 * kOperationTableScale * 0.9,
                     qPrintable(QStringLiteral("gave up after %1 ms").arg(featuresSent.elapsed())));
        // The first request holds the settings alone: no sip_password key, and none of the three
        // feature fields, which would otherwise be stored although the second step may fail.
        QCOMPARE(f.service->requestsTo("PUT", QStringLiteral("/api/extensions/ext_1001")).first().body,
                 QByteArray(R"({"caller_id_name":"Avery Admin","caller_id_number":"+13125550100","webrtc_enabled":true,"status":"active","voicemail_pin":"4821"})"));
        const auto features = f.service->requestsTo("PUT", QStringLiteral("/api/extensions/ext_1001/features"));
        // Exactly one features request when the settings were saved and none when they were
        // refused. The unanswered row also expects one, so a time-out is not followed by a retry.
        QCOMPARE(features.size(), settingsStatus == 200 ? 1 : 0);
        if (!features.isEmpty())
            QCOMPARE(features.first().body, QByteArray(R"({"recording_policy":"always","forward_to":"","dnd_enabled":false})"));
        // The extensions are read for this role on each hub load, so this one count stands for the
        // whole reload.
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/extensions")), reloaded ? 1 : 0);
    }

    void didRateOnlyFromTheSuperAdministrator()
    {
        signInAs(QStringLiteral("tenant_admin"));
        f.service->on("POST", QStringLiteral("/api/dids"), Reply::json(201, Json::object()));
        f.service->on("PUT", QStringLiteral("/api/dids/did_1"), Reply::json(Json::object()));
        // The same values as in the createDid row of writes_data(), where a super administrator
        // sends the rate. Only the role differs here, so the missing key can be put down to it.
        const PbxDidDraft number{.tenantId = "tnt_1",
                                 .phoneNumber = "+13125550100",
                                 .countryCode = "+1",
                                 .routingType = QStringLiteral("ivr"),
                                 .routingTargetLabel = QStringLiteral("Main Menu"),
                                 .monthlyRental = 4.5,
                                 .inboundRatePerMin = 0.0085};
        QCoro::waitFor(f.controller->admin()->createDid(number));
        // The rate is set on purpose even though it must not go out: the area leaves it out by
        // role and does not rely on the form to hide the field.
        const PbxDidDraft routing{.routingTargetLabel = QStringLiteral("Reception"),
                                  .inboundRatePerMin = 0.0085,
                                  .status = "active"};
        QCoro::waitFor(f.controller->admin()->updateDid(f.controller->admin()->dids().first(), routing));
        // The monthly rental stays in the body; it is the rate per minute alone that is withheld.
        // The write is not refused because of it.
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/dids")).first().body,
                 QByteArray(R"({"tenant_id":"tnt_1","phone_number":"+13125550100","country_code":"+1","routing_type":"ivr","routing_target_label":"Main Menu","monthly_rental":4.5})"));
        // Two keys are left, the label and the status. The unset routing type is left out too, so
        // the service keeps the type it has.
        QCOMPARE(f.service->requestsTo("PUT", QStringLiteral("/api/dids/did_1")).first().body,
                 QByteArray(R"({"routing_target_label":"Reception","status":"active"})"));
    }

    // A saved menu sends back the entries the client never showed.
    void ivrSaveKeepsTheServiceEntries()
    {
        // Saving a menu replaces its digit actions as a whole, so anything the client does not
        // send would be lost. The test loads a menu with such extras, edits one key and adds
        // another, then checks what goes back.
        signInAs(QStringLiteral("tenant_admin"));
        // Two things the editor has no field for: "announce" inside key 1, and "_settings", which
        // is not a digit at all. The space in the id tests the encoding of the path as well.
        const Json menu = Json::parse(R"({"id":"ivr 1","name":"Main Menu","digit_actions":{"1":{"action":"transfer","param":"501","announce":"Appointments"},"_settings":{"invalid_retries":2}}})");
        f.service->on("GET", QStringLiteral("/api/ivrs"), Reply::json(Json::array({menu})));
        // The menu has to be loaded before the save, as the hidden entries are taken from the row
        // held under the same id.
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        f.service->on("PUT", QStringLiteral("/api/ivrs/ivr 1"), Reply::json(Json::object()));
        // Key 1 keeps its old target and key 2 is new. Its value has no "queue:" prefix; a bare
        // number such as 1009 becomes a transfer to that number.
        const PbxIvrDraft edited{.name = "Main Menu",
                                 .greetingAudioPath = "ivr/welcome.wav",
                                 .timeout = 6,
                                 .status = "active",
                                 .keys = TextMap{{"1", "queue:501"}, {"2", "1009"}}};
        QCOMPARE(QCoro::waitFor(f.controller->admin()->updateIvr("ivr 1", edited)), QStringLiteral("Updated IVR \"Main Menu\"."));
        const RecordedRequest sent = f.service->requestsTo("PUT", QStringLiteral("/api/ivrs/ivr 1")).first();
        QCOMPARE(sent.rawPath, QByteArray("/api/ivrs/ivr%201"));
        // Key 1 still has its announcement, key 2 is a plain transfer without one, and "_settings"
        // follows the digits unchanged.
        QCOMPARE(json::dump(sent.json()["digit_actions"]),
                 QByteArray(R"({"1":{"action":"transfer","param":"501","announce":"Appointments"},"2":{"action":"transfer","param":"1009"},"_settings":{"invalid_retries":2}})"));
    }

    // The next number is one above the highest that counts for the company, beginning at 1001. The
    // rows fix which numbers count: those of the company itself and those without a company, below
    // 9000 and readable as a number.
    void nextExtensionNumber_data()
    {
        QTest::addColumn<QByteArray>("extensions");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QByteArray("[]") << "tnt_1" << "1001";
        // The company's own highest is 1007, but 1010 belongs to no company and counts for this
        // one too, which gives 1011. The 1500 of the other company is ignored.
        QTest::newRow("the company's highest")
            << QByteArray(R"([{"tenant_id":"tnt_1","extension_number":"1007"},{"tenant_id":"tnt_1","extension_number":"1003"},{"tenant_id":"tnt_2","extension_number":"1500"},{"extension_number":"1010"}])")
            << "tnt_1" << "1011";
        // Without a company, the 1007 of tnt_1 is passed over and 1004 decides, so the result is
        // 1005.
        QTest::newRow("no company: only numbers without one")
            << QByteArray(R"([{"tenant_id":"tnt_1","extension_number":"1007"},{"extension_number":"1004"}])") << "" << "1005";
        // 8999 is the highest number that counts, as 9000 and 9500 are skipped. The result is 8999
        // + 1 = 9000, even though that number is in the list already.
        QTest::newRow("9000 and above never count")
            << QByteArray(R"([{"extension_number":"8999"},{"extension_number":"9000"},{"extension_number":"9500"}])") << ""
            << "9000";
        // "10x" is not read as 10, and "abc" is dropped. 999 is a number but lies below the
        // starting point, so the result is still 1001.
        QTest::newRow("unreadable numbers count as none")
            << QByteArray(R"([{"extension_number":"10x"},{"extension_number":"abc"},{"extension_number":"999"}])") << ""
            << "1001";
    }
    void nextExtensionNumber()
    {
        QFETCH(QByteArray, extensions);
        QFETCH(QString, tenant);
        QFETCH(QString, next);
        // An agent reads the extensions alone, which is all that this calculation needs.
        signInAs(QStringLiteral("agent"));
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::text(200, extensions, "application/json"));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(f.controller->admin()->_nextExtensionNumber(tenant), next);
    }

    void strongPasswords()
    {
        const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%");
        QSet<QChar> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString password = AdminArea::generateStrongSipPassword();
            QCOMPARE(password.size(), 14);
            for (const QChar c : password) {
                // The failing password is printed, since a random one could not be reproduced
                // afterwards.
                QVERIFY2(alphabet.contains(c), qPrintable(password));
                seen.insert(c);
            }
        }
        // 28,000 draws reach every character of the alphabet.
        QCOMPARE(seen.size(), alphabet.size());
    }

    // `ok` settles more than the flag in the result: it also decides whether a password is handed
    // back and whether the hub is read again.
    void passwordReset_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ok");
        QTest::newRow("reset") << 200 << QByteArray("{}") << "Reset SIP password for Ext 1001." << true;
        QTest::newRow("refused") << 403 << QByteArray() << "Password reset failed." << false;
        QTest::newRow("refused with a reason") << 422 << QByteArray(R"({"error":"Extension is locked."})")
                                               << "Extension is locked." << false;
    }
    void passwordReset()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(bool, ok);
        signInAs(QStringLiteral("tenant_admin"));
        f.service->clearRequests();
        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001"), Reply::text(status, answer, "application/json"));
        // The result carries the message, the success flag and the new password together, because
        // the password is generated by the client and the user has no other place to learn it
        // from.
        const auto result = QCoro::waitFor(f.controller->admin()->resetExtensionPassword(f.controller->admin()->extensions().first()));
        QCOMPARE(result.message, message);
        QCOMPARE(result.ok, ok);
        const Json sent = f.service->requestsTo("PUT", QStringLiteral("/api/extensions/ext_1001")).first().json();
        // The request changes the password and nothing else. Further keys from the loaded record
        // could overwrite settings that someone else has changed since it was read.
        QCOMPARE(sent.size(), size_t(1));
        // On success the password shown must be the very one that was sent. On a refusal it must
        // be empty, or the user would set up a phone with a password the service never accepted.
        if (ok)
            QCOMPARE(result.password, _asStr(json::get(sent, "sip_password")));
        else
            QVERIFY(result.password.isEmpty());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/extensions")), ok ? 1 : 0);
    }
};

// Supplies main() for the test class. The moc include below it is needed because a class with
// Q_OBJECT is declared in a source file, so its generated code has to be compiled within this same
// unit.
QUORVEX_TEST_MAIN(TestControllerAdmin)
#include "tst_controller_admin.moc"
