// The incoming-call banner and the minimised call bar in the shell's slots, over the real
// controller registered at Kamailio: a real incoming call shows its caller and then the
// CRM name, Answer connects it, Decline records it as rejected; the bar follows the call's
// timer and hold and expands the overlay.

#include "controller/controller_kamailio.h"
#include "screens/calling/incoming_call_banner_state.h"
#include "screens/calling/minimized_call_bar_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

// The two slots as the shell fills them: by name, with the controller alone.
const QByteArray kSlots =
    "Column { anchors.fill: parent\n"
    "  Loader { width: parent.width; Component.onCompleted: setSource(WorkspaceTabs.slotSource(\"incomingCallBanner\"), { controller: w.controller }) }\n"
    "  Loader { width: parent.width; Component.onCompleted: setSource(WorkspaceTabs.slotSource(\"minimizedCallBar\"), { controller: w.controller }) }\n"
    "}";

const QString kBannerLookup = QStringLiteral("/api/mobile/crm/lookup");

} // namespace

class TestCallBanner : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    ControllerKamailio pbx;
    SettingsHarness h;

    TestPhone* ringFrom(const QString& ext)
    {
        TestPhone* far = pbx.phone(ext);
        if (far->call(QStringLiteral("1002")).isEmpty())
            return nullptr;
        return far;
    }
    // Signed in and registered, the slots shown, and `ext` ringing in the banner (its
    // control `control` shown); the ringing phone.
    TestPhone* ringingBanner(const QString& ext, const QString& control)
    {
        if (!pbx.signInRegistered(f) || !h.show(f.controller, kSlots))
            return nullptr;
        TestPhone* far = ringFrom(ext);
        if (!far || !QTest::qWaitFor([&] { return h.shown(control); }, 5000))
            return nullptr;
        return far;
    }

private Q_SLOTS:
    void init()
    {
        // The texts and the notification count need no SIP server: the scripted agent rings.
        const QByteArray test(QTest::currentTestFunction());
        if (test != "texts" && test != "texts_data" && test != "aRingIsOneChange")
            QUORVEX_START_SIP_SERVER(pbx.startFor(f));
        f.setUp(this);
        useSipServerTimings();
        f.service->on("GET", kBannerLookup,
                      Reply::json(Json{{"number", "1001"}, {"matched", true}, {"contact_name", "Dana Cole"},
                                       {"company", "Acme Dental"}, {"tier", "Gold"}, {"total_calls", 7},
                                       {"notes", Json::array()}}));
    }
    void cleanup()
    {
        h.close();
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
    }

    void answerConnectsAndTheBarFollowsTheCall()
    {
        QVERIFY(pbx.signInRegistered(f));
        QVERIFY(h.show(f.controller, kSlots));
        QQuickItem* banner = h.item(QStringLiteral("incomingCallBanner"));
        QVERIFY(banner);
        QCOMPARE(banner->height(), 0.0); // nothing rings: no space taken
        QVERIFY(!h.shown(QStringLiteral("minimizedCallBar")));

        TestPhone* far = ringFrom(QStringLiteral("1001"));
        QVERIFY(far);
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(QStringLiteral("incomingCallCard")), 5000);
        QCOMPARE(h.text(QStringLiteral("incomingCallNumber")), QStringLiteral("1001"));
        QCOMPARE(h.text(QStringLiteral("incomingCallSubtitle")), QStringLiteral("Ext 1002 • Live SIP"));
        // The CRM look-up the call started names the caller.
        QTRY_COMPARE(h.text(QStringLiteral("incomingCallName")), QStringLiteral("Dana Cole • Acme Dental"));
        QCOMPARE(h.text(QStringLiteral("incomingCallCrmChipText")), QStringLiteral("CRM: Gold • 7 prior calls"));
        QCOMPARE(f.service->requestsTo("GET", kBannerLookup).constLast().query.queryItemValue(QStringLiteral("number"), QUrl::FullyDecoded),
                 QStringLiteral("1001"));

        QVERIFY(h.click(QStringLiteral("incomingCallAnswer")));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("connected:")), 5000);
        QTRY_VERIFY(!h.shown(QStringLiteral("incomingCallCard")));
        QVERIFY(f.controller->call()->activeCall());
        QVERIFY(!f.controller->call()->activeCall()->isVideo);
        // Answering expands the overlay: no bar until it is minimised.
        QVERIFY(f.controller->call()->callOverlayExpanded());
        QVERIFY(!h.shown(QStringLiteral("minimizedCallBar")));

        f.controller->setCallOverlayExpanded(false);
        QTRY_VERIFY(h.shown(QStringLiteral("minimizedCallBar")));
        QVERIFY(h.text(QStringLiteral("minimizedCallBarText")).startsWith(QStringLiteral("INBOUND • 1001 (")));
        // The timer runs (one tick is a tenth of a second in the tests).
        QTRY_VERIFY(f.controller->call()->callSeconds() >= 2);
        QTRY_COMPARE(h.text(QStringLiteral("minimizedCallBarText")),
                     QStringLiteral("INBOUND • 1001 (%1)").arg(f.controller->formattedCallTimer()));

        QVERIFY(h.click(QStringLiteral("minimizedCallBarExpand")));
        QVERIFY(f.controller->call()->callOverlayExpanded());
        QTRY_VERIFY(!h.shown(QStringLiteral("minimizedCallBar")));
        // A tap on the bar's text expands it the same way.
        f.controller->setCallOverlayExpanded(false);
        QTRY_VERIFY(h.shown(QStringLiteral("minimizedCallBar")));
        QVERIFY(h.click(QStringLiteral("minimizedCallBarText")));
        QVERIFY(f.controller->call()->callOverlayExpanded());
        // Its text reads on the green fill (4.5:1 and more).
        const auto contrastOfText = [this] {
            return StatusTone::contrast(h.item(QStringLiteral("minimizedCallBarText"))->property("color").value<QColor>(),
                                        h.item(QStringLiteral("minimizedCallBarFill"))->property("color").value<QColor>());
        };
        QVERIFY(contrastOfText() >= 4.5);
        // A narrow window keeps a visible Expand: its icon alone.
        h.window->setWidth(420);
        f.controller->setCallOverlayExpanded(false);
        QTRY_VERIFY(h.shown(QStringLiteral("minimizedCallBar")));
        QTRY_COMPARE(h.item(QStringLiteral("minimizedCallBar"))->width(), 420.0);
        QVERIFY(h.shown(QStringLiteral("minimizedCallBarExpand")));
        QCOMPARE(h.item(QStringLiteral("minimizedCallBarExpand"))->property("text").toString(), QString());
        QVERIFY(h.click(QStringLiteral("minimizedCallBarExpand")));
        QVERIFY(f.controller->call()->callOverlayExpanded());

        // On hold the bar says so, in the warning tone; End Call hangs up.
        f.controller->setCallOverlayExpanded(false);
        f.controller->toggleHold();
        QTRY_VERIFY(h.text(QStringLiteral("minimizedCallBarText")).endsWith(QStringLiteral(" • ON HOLD")));
        QCOMPARE(h.item(QStringLiteral("minimizedCallBarFill"))->property("color").value<QColor>(), QColor(QStringLiteral("#D97706")));
        QVERIFY(StatusTone::contrast(h.item(QStringLiteral("minimizedCallBarText"))->property("color").value<QColor>(),
                                     StatusTone::warning()) >= 4.5);
        QVERIFY(h.click(QStringLiteral("minimizedCallBarEnd")));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
        QTRY_VERIFY(!h.shown(QStringLiteral("minimizedCallBar")));
    }

    void videoAnswerAsksForVideo()
    {
        TestPhone* far = ringingBanner(QStringLiteral("1003"), QStringLiteral("incomingCallAnswerVideo"));
        QVERIFY(far);
        QVERIFY(h.click(QStringLiteral("incomingCallAnswerVideo")));
        QTRY_VERIFY(f.controller->call()->activeCall());
        QVERIFY(f.controller->call()->activeCall()->isVideo);
        f.controller->hangupCall();
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
    }

    void declineRecordsARejectedCall()
    {
        TestPhone* far = ringingBanner(QStringLiteral("1001"), QStringLiteral("incomingCallDecline"));
        QVERIFY(far);
        QVERIFY(h.click(QStringLiteral("incomingCallDecline")));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
        QTRY_VERIFY(!h.shown(QStringLiteral("incomingCallCard")));
        QVERIFY(!f.controller->call()->activeCall());
        QVERIFY(!f.controller->localCdrs().isEmpty());
        QCOMPARE(f.controller->localCdrs().first().disposition, QStringLiteral("CALL_REJECTED"));
        QCOMPARE(f.controller->localCdrs().first().callerId, QStringLiteral("1001"));
    }

    // The texts the two views build, without a call.
    // The banner hears a ring once, however many areas the ring touches (the alert, the
    // CRM lookup's start, the calls area), and the CRM match once more when it lands.
    void aRingIsOneChange()
    {
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
        IncomingCallBannerState banner;
        banner.setController(f.controller);
        QSignalSpy changes(&banner, &ScreenState::changed);

        // The first ring: the lookup has not answered yet.
        f.service->on("GET", kBannerLookup,
                      Reply::held(Reply::json(Json{{"number", "1001"}, {"matched", true}, {"contact_name", "Dana Cole"},
                                                   {"tier", "Gold"}, {"total_calls", 7}})));
        std::unique_ptr<FakeSipCall> first = f.ringIn(QStringLiteral("c-1"), QStringLiteral("1001"));
        QVERIFY(banner.shown());
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(changes.size(), 1);
        // The match lands: the chip and the caller's name, one change.
        changes.clear();
        f.service->releaseHeld();
        QTRY_COMPARE(banner.crmChip(), QStringLiteral("CRM: Gold • 7 prior calls"));
        QCOMPARE(banner.callerName(), QStringLiteral("Dana Cole"));
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 1);

        // Declined; the next ring clears the earlier caller's match and is still one change.
        banner.decline();
        QVERIFY(!banner.shown());
        f.service->on("GET", kBannerLookup, Reply::held(Reply::json(Json{{"number", "1003"}, {"matched", false}})));
        changes.clear();
        std::unique_ptr<FakeSipCall> second = f.ringIn(QStringLiteral("c-2"), QStringLiteral("1003"));
        QVERIFY(banner.shown());
        QCOMPARE(banner.crmChip(), QString());
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(changes.size(), 1);
        f.service->releaseHeld();
    }

    void texts_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("heldByRemote");
        QTest::addColumn<QString>("line");
        QTest::newRow("outbound held at 125 s") << false << true << false << "OUTBOUND • 555 0100 (02:05) • ON HOLD";
        QTest::newRow("inbound") << true << false << false << "INBOUND • 555 0100 (02:05)";
        QTest::newRow("held by the other party") << true << false << true
                                                 << "INBOUND • 555 0100 (02:05) • Held by the other party";
    }
    void texts()
    {
        QFETCH(bool, incoming);
        QFETCH(bool, held);
        QFETCH(bool, heldByRemote);
        QFETCH(QString, line);
        ActiveSoftphoneCall call;
        call.number = QStringLiteral("555 0100");
        call.isIncoming = incoming;
        call.isOnHold = held;
        call.isHeldByRemote = heldByRemote;
        QCOMPARE(MinimizedCallBarState::lineText(call, QStringLiteral("02:05")), line);

        CrmCallerProfile profile;
        profile.tier = QStringLiteral("VIP");
        profile.totalCalls = 3;
        QCOMPARE(IncomingCallBannerState::crmChipText(profile), QString()); // not matched: no chip
        profile.matched = true;
        QCOMPARE(IncomingCallBannerState::crmChipText(profile), QStringLiteral("CRM: VIP • 3 prior calls"));
        QCOMPARE(IncomingCallBannerState::crmChipText(std::nullopt), QString());
    }
};

QUORVEX_TEST_MAIN(TestCallBanner)
#include "tst_call_banner.moc"
