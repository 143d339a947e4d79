// Placing calls: the call shows at once and reaches the far engine through Kamailio; a
// call in progress is never replaced and a ringing one is declined first; destination
// labels; a placement that fails ends with the engine's reason; a hang-up while the
// registration is awaited ends the placement. The CRM lookup and its merge of whole
// numbers; the power dialer.

#include "controller/admin_area.h"
#include "controller/controller_kamailio.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// The scripted service is keyed by method and path, so these constants serve both to set a reply
// and to count or inspect requests. A later on() for the same path replaces the reply set in
// init().
const QString kLookup = QStringLiteral("/api/mobile/crm/lookup");
const QString kCredentials = QStringLiteral("/api/mobile/me/sip-credentials");

// Builds the JSON body of a lookup answer. Only number, matched, contact_name and company vary,
// because the merge tests turn on those. The notes value has to be a list.
Json profileAnswer(const QString& number, bool matched, const QString& name, const QString& company)
{
    return Json{{"number", number.toStdString()}, {"matched", matched}, {"contact_name", name.toStdString()},
                {"company", company.toStdString()}, {"tier", "Gold"}, {"notes", Json::array()}};
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists, with
// init() before and cleanup() after every run. Tests therefore share no calls, records or scripted
// replies. Most run against the fixture's fakes, and the few named in throughKamailio() also get a
// SIP server and real far-end phones.
class TestControllerDialling : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so pbx goes before f. cleanup() has normally emptied
    // both by then.
    ControllerFixture f;
    ControllerKamailio pbx;

    // Matches the running slot by its exact name. A test that uses phone() or signInRegistered()
    // must be listed here, and renaming one means changing this list too, or init() starts no
    // server for it.
    static bool throughKamailio(const QByteArray& test)
    {
        return test == "placedCallReachesTheFarEngine" || test == "ringingCallIsDeclinedBeforePlacing"
            || test == "aFailedPlacementSaysWhy";
    }

    TestPhone* phone(const QString& ext) { return pbx.phone(ext); }
    bool signInRegistered() { return pbx.signInRegistered(f); }

    // Fetched from the controller on each use rather than stored, since init() sets the fixture up
    // afresh for every test.
    CallState* call() const { return f.controller->call(); }

    // Makes a call to put straight into the call state without dialling. Its label is the same
    // text the dialler falls back on, so a test can tell an untouched label from one the CRM merge
    // wrote. The camera flag follows the video flag.
    ActiveSoftphoneCall callTo(const QString& number, bool video = false)
    {
        ActiveSoftphoneCall c;
        c.callUuid = QStringLiteral("sip_1700000000000");
        c.label = QStringLiteral("SIP Destination");
        c.number = number;
        c.isVideo = video;
        c.isCameraEnabled = video;
        return c;
    }

private Q_SLOTS:
    // The server, when a test needs one, is started for the fixture before setUp() runs. The
    // fallback lookup reply comes last and matches nobody, so a dial that triggers a lookup leaves
    // the call's label alone unless the test scripts another reply.
    void init()
    {
        if (throughKamailio(QTest::currentTestFunction()))
            QUORVEX_START_SIP_SERVER(pbx.startFor(f));
        f.setUp(this);
        useSipServerTimings();
        f.service->on("GET", kLookup, Reply::json(profileAnswer(QString(), false, QString(), QString())));
    }
    // Takes things down in a fixed order: the fixture first, then the server and its phones, and
    // the real media only once both are gone.
    void cleanup()
    {
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
    }

    void placedCallReachesTheFarEngine()
    {
        QVERIFY(signInRegistered());
        TestPhone* far = phone(QStringLiteral("1001"));
        // The blanks around the number are deliberate. The call's number and the lookup's query
        // below must both be the trimmed 1001.
        f.controller->startOutboundCall(QStringLiteral(" 1001 "));
        // Shown at once, before any SIP work.
        QVERIFY(call()->activeCall());
        // The id is "sip_" plus the fixture clock in milliseconds, so a clock at 1700000000000
        // gives sip_1700000000000. Reading f.now instead of the real time makes the match exact.
        QCOMPARE(call()->activeCall()->callUuid, QStringLiteral("sip_") + QString::number(f.now.toMSecsSinceEpoch()));
        QCOMPARE(call()->activeCall()->label, QStringLiteral("Support Agent Ext 1001"));
        QCOMPARE(call()->activeCall()->number, QStringLiteral("1001"));
        QVERIFY(!call()->activeCall()->isIncoming && !call()->activeCall()->isVideo);
        QVERIFY(call()->callOverlayExpanded());
        QVERIFY(!call()->callConnected());
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("incoming:")), 5000);
        // Read only after the far phone has rung. The event loop has run by then, so the lookup
        // started by the dial has had time to reach the service; first() would fail on an empty
        // list.
        QCOMPARE(f.service->requestsTo("GET", kLookup).first().query.queryItemValue(QStringLiteral("number")), QStringLiteral("1001"));
        QCoro::waitFor(far->engine->answerIncoming(false));
        QTRY_VERIFY_WITH_TIMEOUT(call()->callConnected(), 5000);
        QVERIFY(!f.controller->lastActionError());
        f.controller->hangupCall();
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
    }

    // Mend: a call that fails after it went out says why (the shell and the dialer's line show
    // it); one the user hangs up while it rings is no failure.
    void aFailedPlacementSaysWhy()
    {
        // Three placements share one registration. The stored error is taken after each failure,
        // so the next case starts with none and cannot pass on an old message.
        QVERIFY(signInRegistered());
        // Nobody is registered as 1099: the server answers 404.
        f.controller->startOutboundCall(QStringLiteral("1099"));
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        // The message is built from the dialled number and the SIP reason phrase; 404 gives "Not
        // Found".
        QCOMPARE(f.controller->lastActionError(), std::optional<QString>(QStringLiteral("Call to 1099 failed: Not Found")));
        QCOMPARE(f.controller->localCdrs().first().disposition, QStringLiteral("FAILED"));
        f.controller->takeLastActionError();

        // The callee turns it away while it rings.
        TestPhone* far = phone(QStringLiteral("1001"));
        f.controller->startOutboundCall(QStringLiteral("1001"));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("incoming:")), 5000);
        far->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        QVERIFY(f.controller->lastActionError());
        // Only the start of the message is pinned, up to the number. The reason that follows
        // depends on how the far end's refusal comes back.
        QVERIFY2(f.controller->lastActionError()->startsWith(QStringLiteral("Call to 1001 failed: ")),
                 qPrintable(*f.controller->lastActionError()));
        f.controller->takeLastActionError();

        // The user ends it while it rings: nothing to report.
        far->log.clear();
        f.controller->startOutboundCall(QStringLiteral("1001"));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("incoming:")), 5000);
        f.controller->hangupCall();
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
        // The call state empties on the event loop, so the missing error is checked only after the
        // call is gone. Checked earlier, it could pass before a late failure was reported.
        QTRY_VERIFY(!call()->activeCall());
        QVERIFY(!f.controller->lastActionError());
    }

    // Mend: a caller still ringing is turned away as a decline does, not left ringing unseen.
    void ringingCallIsDeclinedBeforePlacing()
    {
        QVERIFY(signInRegistered());
        TestPhone* caller = phone(QStringLiteral("1003"));
        TestPhone* callee = phone(QStringLiteral("1001"));
        // The id returned by the caller's engine is kept because the same id must turn up in the
        // caller's own log and in the controller's record of the declined call.
        const QString ringing = caller->call(QStringLiteral("1002"));
        QVERIFY(!ringing.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(call()->incomingCallAlert(), 5000);

        f.controller->startOutboundCall(QStringLiteral("1001"));
        // Checked with no wait in between: the alert must be gone and the new call shown by the
        // time startOutboundCall() returns.
        QVERIFY(!call()->incomingCallAlert());
        QCOMPARE(call()->activeCall()->number, QStringLiteral("1001"));
        // "Temporarily Unavailable" is the standard phrase for SIP status 480, which the caller
        // sees as the reason its call ended.
        QTRY_VERIFY_WITH_TIMEOUT(caller->saw(QStringLiteral("ended:%1|Temporarily Unavailable|1").arg(ringing)), 5000);
        // The new call is still up and has no record yet, so the first record is the declined one.
        QCOMPARE(f.controller->localCdrs().first().id, ringing);
        QCOMPARE(f.controller->localCdrs().first().disposition, QStringLiteral("CALL_REJECTED"));
        QTRY_VERIFY_WITH_TIMEOUT(callee->sawPrefix(QStringLiteral("incoming:")), 5000);
    }

    // Mend: a call in progress is never replaced; the engine's own words say why.
    void callInProgressIsNotReplaced()
    {
        // The call is put in place directly, with no sign-in or SIP work, since the refusal
        // depends only on there being an active call. The spy is made afterwards so that it counts
        // only changes caused by the second dial.
        call()->setActiveCall(callTo(QStringLiteral("1001")));
        QSignalSpy active(call(), &CallState::activeCallChanged);
        f.controller->startOutboundCall(QStringLiteral("1003"));
        QCOMPARE(call()->activeCall()->number, QStringLiteral("1001"));
        QCOMPARE(f.controller->lastActionError(),
                 std::optional<QString>(QStringLiteral("A call is already in progress. End it before placing another.")));
        QVERIFY(active.isEmpty());
        // The refusal comes before the lookup, so the number that was turned away is never sent to
        // the CRM.
        QCOMPARE(f.service->countOf("GET", kLookup), 0);
    }

    // A number that trims to nothing is dropped silently: no call, no changed signal and no
    // request. lookupCrmCaller() makes the same check itself, so calling it directly with a blank
    // gives an empty result.
    void blankNumberPlacesNothing()
    {
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        f.controller->startOutboundCall(QStringLiteral("   "));
        QVERIFY(!call()->activeCall());
        QVERIFY(changed.isEmpty());
        QVERIFY(!QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral(" "))));
        QCOMPARE(f.service->countOf("GET", kLookup), 0);
    }

    // An empty "given" column means the caller passes no label and the controller has to choose
    // one. The rows walk its order of choice: a given label, the fixed names, the tenant's
    // extensions, the carrier route, then the general fallback.
    void destinationLabels_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("label");
        QTest::newRow("echo test") << "9196" << "" << "FreeSWITCH Echo Test (9196)";
        QTest::newRow("hold music") << "9999" << "" << "HD Hold Music Stream (9999)";
        QTest::newRow("ring group") << "600" << "" << "Support Ring Group (600)";
        QTest::newRow("conference bridge") << "3000" << "" << "Executive Conf Bridge (3000)";
        // The tenant list in the test names 1002 "Front Desk", yet the built-in name must win.
        QTest::newRow("fixed before the tenant's") << "1002" << "" << "Sales Specialist Ext 1002";
        // Two extensions in the tenant list share 2040, and the earlier entry supplies the label.
        QTest::newRow("a tenant extension: the first") << "2040" << "" << "Hygiene Room 2";
        QTest::newRow("a carrier number") << "+15035550142" << "" << "Carrier PSTN Route";
        QTest::newRow("anything else") << "777" << "" << "SIP Destination";
        QTest::newRow("a given label wins") << "9196" << "Margaret Ellison" << "Margaret Ellison";
    }
    void destinationLabels()
    {
        QFETCH(QString, number);
        QFETCH(QString, given);
        QFETCH(QString, label);
        const Json extensions = Json::array(
            {Json{{"id", "ext_1"}, {"extension_number", "1002"}, {"caller_id_name", "Front Desk"}},
             Json{{"id", "ext_2"}, {"extension_number", "2040"}, {"caller_id_name", "Hygiene Room 2"}},
             Json{{"id", "ext_3"}, {"extension_number", "2040"}, {"caller_id_name", "Hygiene Room 2 (old)"}}});
        // Scripted before signing in, because the sign-in's refresh is what loads the extensions.
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        // The label is chosen at the moment of dialling, so the list must have arrived first.
        // Otherwise 2040 would be unknown and fall through to a general label.
        QTRY_COMPARE(f.controller->admin()->extensions().size(), 3);
        // An absent label and an empty one are different values, so the row's empty text is turned
        // into no value instead of being passed on.
        std::optional<QString> givenLabel;
        if (!given.isEmpty())
            givenLabel = given;
        f.controller->startOutboundCall(number, givenLabel);
        QCOMPARE(call()->activeCall()->label, label);
        f.controller->hangupCall();
    }

    // A registration that fails during the wait ends it; the dial is still tried, and the
    // engine's reason ends the call as failed.
    void failedPlacementEndsWithTheEnginesReason()
    {
        // Without credentials there can be no registration, so this 404 makes the wait for it
        // fail. It is set before sign-in so that every credentials request in this test gets it.
        f.service->on("GET", kCredentials, Reply::json(404, Json{{"error", "No extension is assigned to you yet."}}));
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        f.controller->startOutboundCall(QStringLiteral("1001"));
        // The id is copied now because the failure clears the active call, and the record checked
        // below must carry the same id.
        const QString id = call()->activeCall()->callUuid;
        QTRY_VERIFY(!call()->activeCall());
        QVERIFY(f.controller->sipEngine()->lastCallError());
        // The user is shown the engine's own error unchanged, and the record is marked failed.
        QCOMPARE(f.controller->lastActionError(), f.controller->sipEngine()->lastCallError());
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.disposition, QStringLiteral("FAILED"));
        QCOMPARE(record.hangupCause, QStringLiteral("SIP_CALL_FAILED"));
    }

    void hangupWhileWaitingForTheRegistration()
    {
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        // Replaced only after the sign-in reads have settled, so the request held open is the one
        // made by the placement. It stays unanswered until releaseHeld(), which keeps the
        // placement suspended in its wait.
        f.service->on("GET", kCredentials, Reply::held(Reply::json(404, Json{{"error", "No extension."}})));
        f.controller->startOutboundCall(QStringLiteral("1001"));
        const QString id = call()->activeCall()->callUuid;
        // Proves that the placement has reached its wait before the hang-up; otherwise the test
        // would cover a different path.
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.controller->hangupCall();
        QVERIFY(!call()->activeCall());
        // Made after the hang-up, so that a signal here can only come from the released reply.
        QSignalSpy sip(f.controller, &QuorvexController::sipChanged);
        f.service->releaseHeld();
        QTRY_VERIFY(!sip.isEmpty()); // the registration failed; the placement resumed and gave up
        // Exactly one record: the hang-up wrote it, and the resumed placement must notice that its
        // call is gone and not file a second one.
        QCOMPARE(f.controller->localCdrs().size(), 1);
        const CdrRecord record = f.controller->localCdrs().first();
        QCOMPARE(record.id, id);
        QCOMPARE(record.disposition, QStringLiteral("ANSWERED"));
        // The user's own hang-up is filed as a normal clearing, not as the SIP_CALL_FAILED that a
        // failed dial leaves.
        QCOMPARE(record.hangupCause, QStringLiteral("NORMAL_CLEARING"));
        QCOMPARE(record.durationSec, 0);
        QVERIFY(!f.controller->sipEngine()->lastCallError()); // never dialled
    }

    // Each row gives the lookup answer, the numbers of the active and the ringing call, and the
    // names expected afterwards. An empty alertNumber means nothing is ringing, and alertName is
    // then not checked. "SIP Destination" and "Caller" are the starting texts, so seeing them
    // means the merge left that call alone.
    void crmMerge_data()
    {
        QTest::addColumn<QString>("profileNumber");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("callNumber");
        QTest::addColumn<QString>("alertNumber");
        QTest::addColumn<QString>("callLabel");
        QTest::addColumn<QString>("alertName");
        const QString margaret = QStringLiteral("Margaret Ellison • Ellison Family Orthodontics");
        // All three spellings come down to the digits 15035550142, so both calls take the name.
        // Name and company are joined by a bullet.
        QTest::newRow("the same number written differently")
            << "+1 (503) 555-0142" << true << "Margaret Ellison" << "Ellison Family Orthodontics" << "15035550142"
            << "+15035550142" << margaret << margaret;
        // With no company the label is the bare name, with no bullet left hanging.
        QTest::newRow("without a company") << "+15035550187" << true << "Daniel Okafor" << "" << "+15035550187" << ""
                                           << "Daniel Okafor" << "";
        // The two calls are compared separately: 1001 keeps its label while the ringing number,
        // which equals the profile's, is renamed.
        QTest::newRow("the ringing call alone") << "+15035550187" << true << "Daniel Okafor" << "" << "1001"
                                                << "+15035550187" << "SIP Destination" << "Daniel Okafor";
        QTest::newRow("not matched") << "+15035550142" << false << "Margaret Ellison" << "" << "+15035550142"
                                     << "+15035550142" << "SIP Destination" << "Caller";
        // A company by itself does not name the call; the contact name is required.
        QTest::newRow("no contact name") << "+15035550142" << true << "" << "Ellison" << "+15035550142" << ""
                                         << "SIP Destination" << "";
        // An empty text is contained in every number, so a loose comparison would give this name
        // to every call.
        QTest::newRow("an empty key names nobody") << "" << true << "Margaret Ellison" << "" << "+15035550142"
                                                   << "+15035550142" << "SIP Destination" << "Caller";
        // 0142 is the tail of +15035550142. Only whole numbers may match, so a comparison by
        // suffix or by containment would fail this row.
        QTest::newRow("a short key inside another number")
            << "0142" << true << "Margaret Ellison" << "" << "+15035550142" << "+15035550142" << "SIP Destination" << "Caller";
    }
    void crmMerge()
    {
        QFETCH(QString, profileNumber);
        QFETCH(bool, matched);
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, callNumber);
        QFETCH(QString, alertNumber);
        QFETCH(QString, callLabel);
        QFETCH(QString, alertName);
        f.signIn(makeJwt(3600));
        // Video is switched on so that the later check can show the merge changes the label and
        // keeps the other fields.
        call()->setActiveCall(callTo(callNumber, true));
        if (!alertNumber.isEmpty())
            call()->setIncomingCallAlert(IncomingCallAlert{QStringLiteral("waiting-1"), QStringLiteral("Caller"), alertNumber,
                                                           QStringLiteral("Ext 1002 • Live SIP")});
        f.service->on("GET", kLookup, Reply::json(profileAnswer(profileNumber, matched, name, company)));
        QSignalSpy dialling(f.controller, &QuorvexController::diallingChanged);
        // The number asked for matches neither call. The merge goes by the number in the answer,
        // which is why the rows can vary profileNumber freely.
        const std::optional<CrmCallerProfile> profile = QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral(" +1 503 555 ")));
        QVERIFY(profile);
        // The outer blanks are trimmed, the inner ones become %20 and the plus becomes %2B. A bare
        // plus in a query is often read as a space, which would change the number.
        QCOMPARE(f.service->requestsTo("GET", kLookup).last().rawQuery, QStringLiteral("number=%2B1%20503%20555"));
        QCOMPARE(f.controller->crmCallerProfile(), profile);
        QCOMPARE(profile->contactName, name);
        QCOMPARE(dialling.size(), 2); // before the request and after it
        QCOMPARE(call()->activeCall()->label, callLabel);
        QVERIFY(call()->activeCall()->isVideo && call()->activeCall()->isCameraEnabled); // the rest is kept
        if (!alertNumber.isEmpty())
            QCOMPARE(call()->incomingCallAlert()->callerName, alertName);
    }

    // A look-up still on its way when its call ended and the next one rang: its profile is
    // the earlier caller's, and stays off the call that rings now.
    void anEarlierCallersProfileStaysOffTheNextCall()
    {
        f.signIn(makeJwt(3600));
        const QString first = QStringLiteral("+15035550142");
        const QString next = QStringLiteral("+15035550187");
        // The reply depends on the number asked for: the first caller's answer is held back and
        // the second's is sent at once, so the two arrive in reverse order.
        f.service->on("GET", kLookup, [first](const RecordedRequest& request) {
            // Full decoding turns %2B back into a plus; the comparison with the first number needs
            // that.
            const QString number = request.query.queryItemValue(QStringLiteral("number"), QUrl::FullyDecoded);
            if (number == first)
                return Reply::held(Reply::json(profileAnswer(number, true, QStringLiteral("Margaret Ellison"), {})));
            return Reply::json(profileAnswer(number, true, QStringLiteral("Daniel Okafor"), {}));
        });
        // The test owns the fake call and must keep it alive, since its raw pointer is passed to
        // the listener below.
        std::unique_ptr<FakeSipCall> earlier = f.ringIn(QStringLiteral("c-1"), first);
        QTRY_COMPARE(f.service->heldCount(), 1);
        // Ends the first call from the far side while its lookup is still held. The alert must be
        // gone before the second call rings.
        sip::SipCallEvent ended;
        ended.state = sip::SipCallState::Failed;
        ended.originator = sip::SipOriginator::Remote;
        f.sipUa->listener->callStateChanged(earlier.get(), ended);
        QTRY_VERIFY(!call()->incomingCallAlert());

        std::unique_ptr<FakeSipCall> ringing = f.ringIn(QStringLiteral("c-2"), next);
        QTRY_VERIFY(f.controller->crmCallerProfile());
        QCOMPARE(f.controller->crmCallerProfile()->contactName, QStringLiteral("Daniel Okafor"));

        // Made only once the second profile is in place, so the next signal marks the end of the
        // earlier lookup. Without waiting for it, the checks below could pass before the late
        // answer was handled.
        QSignalSpy dialling(f.controller, &QuorvexController::diallingChanged);
        f.service->releaseHeld();
        QTRY_VERIFY(!dialling.isEmpty()); // the earlier look-up has landed
        QCOMPARE(f.controller->crmCallerProfile()->contactName, QStringLiteral("Daniel Okafor"));
        QCOMPARE(call()->incomingCallAlert()->callerNumber, next);
        QCOMPARE(call()->incomingCallAlert()->callerName, QStringLiteral("Daniel Okafor"));
    }

    // A failed lookup returns nothing and leaves the last good profile in place. Two kinds of
    // failure are tried: an error status, and a successful status with a body that cannot be read
    // as a profile.
    void failedLookupKeepsTheProfile()
    {
        f.signIn(makeJwt(3600));
        f.service->on("GET", kLookup, Reply::json(profileAnswer(QStringLiteral("+15035550142"), true, QStringLiteral("Margaret Ellison"), {})));
        QVERIFY(QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("+15035550142"))));
        const std::optional<CrmCallerProfile> kept = f.controller->crmCallerProfile();
        f.service->on("GET", kLookup, Reply::json(500, Json{{"error", "CRM offline"}}));
        QSignalSpy dialling(f.controller, &QuorvexController::diallingChanged);
        QVERIFY(!QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("+15035550187"))));
        QCOMPARE(f.controller->crmCallerProfile(), kept);
        // The signal comes before and after the request on failure too, so the sign of a running
        // lookup does not stay on.
        QCOMPARE(dialling.size(), 2);
        // Here notes is a text where a list is expected. The whole answer is refused, even though
        // it says matched.
        f.service->on("GET", kLookup, Reply::json(Json{{"matched", true}, {"notes", "not a list"}}));
        QVERIFY(!QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("+15035550187"))));
        QCOMPARE(f.controller->crmCallerProfile(), kept);
    }

    void powerDialer()
    {
        f.signIn(makeJwt(3600));
        QVERIFY(!f.controller->currentPowerDialTarget());
        f.controller->dialCurrentPowerTarget(); // no lead: nothing
        QVERIFY(!call()->activeCall());

        // The lead whose number is only blanks is dropped when the list is taken in, so three
        // entries become two and the index counts only leads that can be dialled.
        f.controller->startPowerDialer({{QStringLiteral("Margaret Ellison"), QStringLiteral("+15035550142")},
                                        {QStringLiteral("No number"), QStringLiteral("  ")},
                                        {QStringLiteral("Daniel Okafor"), QStringLiteral("+15035550187")}});
        QCOMPARE(f.controller->powerDialTargets().size(), 2);
        QCOMPARE(f.controller->powerDialIndex(), 0);
        f.controller->dialCurrentPowerTarget();
        QCOMPARE(call()->activeCall()->number, QStringLiteral("+15035550142"));
        // The lead's name is passed as the given label, so it wins over the carrier label this
        // number would otherwise get.
        QCOMPARE(call()->activeCall()->label, QStringLiteral("Margaret Ellison"));
        // The call is ended before moving on, because a call in progress blocks any further
        // placement.
        f.controller->hangupCall();

        f.controller->advancePowerDialer();
        QCOMPARE(f.controller->currentPowerDialTarget()->name, QStringLiteral("Daniel Okafor"));
        // The index stood at 1 of two leads, so one more step runs past the end. The list is
        // emptied and the index goes back to 0, which leaves no current target.
        f.controller->advancePowerDialer(); // past the last lead: the dialer stops
        QVERIFY(f.controller->powerDialTargets().isEmpty());
        QCOMPARE(f.controller->powerDialIndex(), 0);
        QVERIFY(!f.controller->currentPowerDialTarget());

        // Started again so that logout has a list to clear; the previous one is already empty.
        f.controller->startPowerDialer({{QStringLiteral("Margaret Ellison"), QStringLiteral("+15035550142")}});
        QCoro::waitFor(f.controller->logout());
        QVERIFY(f.controller->powerDialTargets().isEmpty());
        QVERIFY(!f.controller->crmCallerProfile());
    }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// after it.
QUORVEX_TEST_MAIN(TestControllerDialling)
#include "tst_controller_dialling.moc"
