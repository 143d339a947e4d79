// The call overlay over real calls through Kamailio, loaded the way the shell's slot loads
// it and driven by its controls: mute silences what the far end hears, hold changes the
// media directions, the keypad's tones reach the far end in the chosen DTMF mode, a blind
// transfer reaches a third engine, a consult then completion through the switch; the
// overlay is gone when the call ends, and comes back with the held call.

#include "controller/controller_kamailio.h"
#include "media/media_factory.h"
#include "media/media_runtime.h"
#include "media/media_session.h"
#include "screens/calling/active_call_overlay_state.h"
#include "services/webrtc_call_media.h"
#include "sip/sip_call.h"
#include "sip/sip_transaction.h"
#include "support/media_listening.h"
#include "support/qml_harness.h"
#include "support/sip_test_peer.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

const QString kOverlayControl = QStringLiteral("/api/mobile/calls/control");

} // namespace

class TestActiveCallOverlay : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    ControllerKamailio pbx;
    std::shared_ptr<media::TestMediaFactory> controllerSounds; // with real media only
    std::unique_ptr<QQmlEngine> engine;
    QQuickWindow* window = nullptr;

    CallState* call() const { return f.controller->call(); }

    // Tall enough that the whole column, the keypad open, lies inside the window.
    bool show()
    {
        if (!engine)
            engine = makeQmlEngine();
        window = showInLoader(*engine, QStringLiteral("screens/calling/ActiveCallOverlay.qml"), f.controller, 700, 1900);
        return window && overlay();
    }
    QQuickItem* overlay() const { return findItem(window, QStringLiteral("activeCallOverlay")); }
    bool overlayShown() const { return overlay()->isVisible(); }
    QQuickItem* item(const QString& name) const { return findItem(window, name); }
    bool click(const QString& name)
    {
        // A panel just shown is placed in the column at the next polish: a frame first, so
        // the click lands where the control is drawn.
        window->grabWindow();
        QQuickItem* i = item(name);
        if (!i || !i->isVisible() || !i->isEnabled())
            return false;
        clickItem(window, i);
        return true;
    }
    QString text(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    QString pill(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("label").toString() : QString();
    }
    ActiveCallOverlayState* state() const { return qvariant_cast<ActiveCallOverlayState*>(overlay()->property("overlayState")); }

    QString placeAnswered(TestPhone* to) { return ControllerKamailio::placeAnswered(f, to); }

private Q_SLOTS:
    void init()
    {
        QUORVEX_START_SIP_SERVER(pbx.start(true));
        const bool realMedia = QByteArray(QTest::currentTestFunction()) == "controlsActOnTheEngine";
        if (realMedia)
            QVERIFY2(media::MediaRuntime::checkRequirements().isEmpty(), qPrintable(media::MediaRuntime::checkRequirements()));
        controllerSounds = useControllerCallMedia(f.realSipMedia, realMedia);
        f.setUp(this);
        useSipServerTimings();
        Timing::set(Delay::DtmfTone, 60ms);
        Timing::set(Delay::DtmfGap, 40ms);
        f.service->on("GET", QStringLiteral("/api/mobile/crm/lookup"),
                      Reply::json(Json{{"number", ""}, {"matched", false}, {"notes", Json::array()}}));
        QVERIFY(pbx.signInRegistered(f));
        QVERIFY(show());
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
        controllerSounds.reset();
    }

    void controlsActOnTheEngine_data()
    {
        QTest::addColumn<QString>("dtmfMode");
        QTest::newRow("rfc 4733 events") << "rfc2833";
        QTest::newRow("info requests") << "info";
    }
    void controlsActOnTheEngine()
    {
        QFETCH(QString, dtmfMode);
        QVERIFY(ControllerKamailio::useDtmfMode(f, dtmfMode));
        QVERIFY(!overlayShown());
        auto farSounds = std::make_shared<media::TestMediaFactory>(440, 1000);
        TestPhone* far = pbx.phone(QStringLiteral("1001"), std::make_shared<WebRtcCallMediaFactory>(farSounds, QStringList{QStringLiteral("127.0.0.1")}));
        const QString id = placeAnswered(far);
        QVERIFY(!id.isEmpty());
        QVERIFY(overlayShown());
        QCOMPARE(text(QStringLiteral("callNumber")), QStringLiteral("1001"));
        QVERIFY(pill(QStringLiteral("callStatusPill")).startsWith(QStringLiteral("LIVE • ")));
        QCOMPARE(pill(QStringLiteral("linePill")), QStringLiteral("Ext 1002 • OPUS SRTP"));
        media::AudioProbe& ours = *controllerSounds->probe();
        media::AudioProbe& theirs = *farSounds->probe();
        QVERIFY(gets(theirs, ours, Heard::Tone));

        // Mute: the far end's sink goes silent while ours still hears it.
        QVERIFY(click(QStringLiteral("muteTile")));
        QVERIFY(call()->activeCall()->isMuted);
        QCOMPARE(item(QStringLiteral("muteTile"))->property("label").toString(), QStringLiteral("Muted"));
        QVERIFY(speakFor(ours, 30));
        QCOMPARE(tonesHeard(theirs, ours, 60), 0);
        QVERIFY(gets(ours, theirs, Heard::Tone));
        QVERIFY(click(QStringLiteral("muteTile")));
        QVERIFY(gets(theirs, ours, Heard::Tone));

        // Hold and resume: the directions reach the far end.
        SipEngine* engine = f.controller->sipEngine();
        QVERIFY(click(QStringLiteral("holdTile")));
        QTRY_VERIFY_WITH_TIMEOUT(far->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(engine)->direction(), MediaDirection::SendOnly, 5000);
        QVERIFY(pill(QStringLiteral("callStatusPill")).startsWith(QStringLiteral("ON HOLD • ")));
        QCOMPARE(item(QStringLiteral("holdTile"))->property("label").toString(), QStringLiteral("Resume"));
        QVERIFY(click(QStringLiteral("holdTile")));
        QTRY_VERIFY_WITH_TIMEOUT(!far->engine->activeCall()->isRemoteHold(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionOf(engine)->direction(), MediaDirection::SendRecv, 5000);

        // The keypad: its tones arrive at the far end in the chosen mode.
        QString heard;
        QObject::connect(sessionOf(far->engine.get()), &media::MediaSession::dtmfReceived, this, [&](QChar c) { heard += c; });
        QStringList infos;
        auto* farCall = qobject_cast<sip::SipCall*>(far->engine->activeCall());
        QVERIFY(farCall);
        QObject::connect(farCall, &sip::SipCall::infoReceived, this, [&](const QByteArray&, const QByteArray& body) {
            infos << QString::fromUtf8(body.left(body.indexOf('\r')));
        });
        QVERIFY(!item(QStringLiteral("dtmfPad"))->isVisible());
        QVERIFY(click(QStringLiteral("dtmfTile")));
        for (const char* key : {"1", "2", "#"})
            QVERIFY(click(QStringLiteral("dtmfKey_") + QLatin1String(key)));
        QCOMPARE(text(QStringLiteral("dtmfRecordText")), QStringLiteral("DTMF Tones Sent: 12#"));
        if (dtmfMode == QLatin1String("info")) {
            QTRY_COMPARE_WITH_TIMEOUT(infos, (QStringList{QStringLiteral("Signal=1"), QStringLiteral("Signal=2"), QStringLiteral("Signal=#")}), 5000);
            QVERIFY(heard.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(heard, QStringLiteral("12#"), 8000);
            QVERIFY(infos.isEmpty());
        }

        // Hanging up: the far end ends and the overlay is gone.
        QVERIFY(click(QStringLiteral("hangupButton")));
        QTRY_VERIFY_WITH_TIMEOUT(far->saw(QStringLiteral("ended:%1|NORMAL_CLEARING|0").arg(id)), 5000);
        QTRY_VERIFY(!overlayShown());
    }

    // The far end follows our REFER as the service's switch does: it calls the target, a
    // third engine, which rings; our call ends and the overlay goes.
    void blindTransferReachesAThirdEngine()
    {
        TestPhone* third = pbx.phone(QStringLiteral("1003"));
        SipTestPeer far(pbx.server->wsUrl(), QStringLiteral("1001"), QStringLiteral("secret-1001"), ControllerKamailio::domain);
        std::optional<sip::SipDialog> dialog;
        followReferLikeTheSwitch(far, dialog);
        far.start();
        QTRY_VERIFY_WITH_TIMEOUT(far.isRegistered(), 5000);
        f.controller->startOutboundCall(QStringLiteral("1001"));
        QTRY_VERIFY_WITH_TIMEOUT(call()->callConnected(), 8000);
        QVERIFY(overlayShown());

        QVERIFY(click(QStringLiteral("transferTile")));
        QVERIFY(item(QStringLiteral("transferPanel"))->isVisible());
        // Blank: nothing is sent.
        QVERIFY(click(QStringLiteral("blindTransferButton")));
        QVERIFY(!call()->activeCall()->transferredTo);
        QQuickItem* field = item(QStringLiteral("transferTargetField"));
        field->setProperty("text", QStringLiteral(" 1003 "));
        QVERIFY(click(QStringLiteral("blindTransferButton")));
        QCOMPARE(pill(QStringLiteral("callStatusPill")), QStringLiteral("TRANSFERRING → EXT 1003"));
        QTRY_VERIFY_WITH_TIMEOUT(third->sawPrefix(QStringLiteral("incoming:")), 5000);
        QCOMPARE(far.requests.value(1).header("refer-to"), std::optional<QByteArray>("<sip:1003@quorvex.test>"));
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        QVERIFY(!overlayShown());
    }

    // A quick-consult chip calls the target beside the held caller; the strip follows the
    // consult, a second consult is refused, and completing hands the caller over.
    void consultThenComplete()
    {
        TestPhone* caller = pbx.phone(QStringLiteral("1001"));
        TestPhone* target = pbx.phone(QStringLiteral("1003"));
        const QString id = placeAnswered(caller);
        QVERIFY(!id.isEmpty());
        QVERIFY(!item(QStringLiteral("consultStrip"))->isVisible());

        QVERIFY(click(QStringLiteral("transferTile")));
        QVERIFY(click(QStringLiteral("quickConsult_1003")));
        QCOMPARE(item(QStringLiteral("transferTargetField"))->property("text").toString(), QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(target->sawPrefix(QStringLiteral("incoming:")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(caller->engine->activeCall()->isRemoteHold(), 5000);
        QVERIFY(item(QStringLiteral("consultStrip"))->isVisible());
        QVERIFY(text(QStringLiteral("consultText")).startsWith(QStringLiteral("Consult: 1003 • "))); // dialling or ringing
        const QString consultId = target->callId();
        QCoro::waitFor(target->engine->answerIncoming(false));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("consultText")), QStringLiteral("Consult: 1003 • CONNECTED"), 5000);
        QCOMPARE(item(QStringLiteral("warmConsultButton"))->property("text").toString(), QStringLiteral("+1 Consult Limit Reached"));
        QVERIFY(!item(QStringLiteral("warmConsultButton"))->isEnabled());
        // A chip still asks the controller, which refuses with its notice.
        QVERIFY(click(QStringLiteral("quickConsult_600")));
        QTRY_VERIFY(text(QStringLiteral("consultLimitNotice")).startsWith(QLatin1String("P2P supports 1-on-1 + 1 consult (+1 max).")));

        f.service->on("POST", kOverlayControl, Reply::held(Reply::json(Json{{"ok", true}, {"message", "Caller handed to 1003"}})));
        QVERIFY(click(QStringLiteral("completeWarmTransferButton")));
        QTRY_COMPARE(f.service->heldCount(), 1);
        // While the switch works: the other switch operations wait, Flip Device is lit.
        QVERIFY(!item(QStringLiteral("completeWarmTransferButton"))->isEnabled());
        QVERIFY(!item(QStringLiteral("mergeButton"))->isEnabled());
        QVERIFY(item(QStringLiteral("flipDeviceTile"))->property("active").toBool());
        QVERIFY(click(QStringLiteral("parkTile")));
        QCoreApplication::processEvents();
        QCOMPARE(f.service->countOf("POST", kOverlayControl), 1);
        f.service->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        QCOMPARE(QString::fromStdString(f.service->requestsTo("POST", kOverlayControl).last().json().dump()),
                 QStringLiteral(R"({"action":"warm_transfer","extension_number":"1002","target":"1003"})"));
        QVERIFY(!overlayShown());
        QTRY_VERIFY_WITH_TIMEOUT(caller->sawPrefix(QStringLiteral("ended:") + id), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(target->sawPrefix(QStringLiteral("ended:") + consultId), 5000);
    }

    // On a short, narrow window (460 by 700) with the transfer panel open, a target typed
    // and the column scrolled: End is in view without a scroll, a mute leaves the scroll
    // where it is, and the next call opens at the top with the panels closed and no target.
    void aNewCallOpensAtTheTopWithThePanelsClosed()
    {
        window->resize(460, 700);
        QVERIFY(waitForLayout(window));
        TestPhone* first = pbx.phone(QStringLiteral("1001"));
        QVERIFY(!placeAnswered(first).isEmpty());
        const auto endInView = [this] {
            QQuickItem* end = item(QStringLiteral("hangupButton"));
            const QRectF r = end->mapRectToScene(QRectF(0, 0, end->width(), end->height()));
            return end->isVisible() && r.top() >= 0 && r.bottom() <= window->height();
        };
        QVERIFY(click(QStringLiteral("transferTile")));
        QVERIFY(item(QStringLiteral("transferPanel"))->isVisible());
        item(QStringLiteral("transferTargetField"))->setProperty("text", QStringLiteral("1003"));
        QCOMPARE(state()->transferTarget(), QStringLiteral("1003"));
        QQuickItem* scroller = item(QStringLiteral("overlayScroller"));
        QVERIFY(waitForLayout(window));
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        QVERIFY2(end > 0, "the column is longer than the window");
        scroller->setProperty("contentY", end);
        QVERIFY(endInView());
        QVERIFY(click(QStringLiteral("muteTile")));
        QTRY_VERIFY(call()->activeCall()->isMuted);
        QCOMPARE(scroller->property("contentY").toReal(), end);

        QVERIFY(click(QStringLiteral("hangupButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!call()->activeCall(), 5000);
        TestPhone* second = pbx.phone(QStringLiteral("1003"));
        QVERIFY(!placeAnswered(second).isEmpty());
        QVERIFY(overlayShown());
        QVERIFY(waitForLayout(window));
        QVERIFY(!state()->showTransferPanel());
        QVERIFY(!item(QStringLiteral("transferPanel"))->isVisible());
        QVERIFY(!state()->showDtmfPad());
        QCOMPARE(state()->transferTarget(), QString());
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        QVERIFY(endInView());
    }

    // A waiting call answered holds the first; ending it brings the held call back in the
    // overlay, live again. Minimize hides the overlay while the call goes on.
    void heldCallComesBack()
    {
        TestPhone* first = pbx.phone(QStringLiteral("1001"));
        TestPhone* second = pbx.phone(QStringLiteral("1003"));
        const QString firstId = first->call(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(call()->incomingCallAlert(), 5000);
        QVERIFY(!overlayShown()); // ringing is the banner's
        f.controller->answerIncomingCall();
        QTRY_VERIFY_WITH_TIMEOUT(call()->callConnected() && first->saw(QStringLiteral("connected:") + firstId), 8000);
        QVERIFY(overlayShown());
        QCOMPARE(pill(QStringLiteral("directionPill")), QStringLiteral("INBOUND CALL"));

        const QString secondId = second->call(QStringLiteral("1002"));
        QTRY_VERIFY_WITH_TIMEOUT(call()->incomingCallAlert() && call()->incomingCallAlert()->callUuid == secondId, 5000);
        f.controller->answerIncomingCall();
        QTRY_VERIFY_WITH_TIMEOUT(call()->callConnected() && second->saw(QStringLiteral("connected:") + secondId), 8000);
        QCOMPARE(text(QStringLiteral("callNumber")), QStringLiteral("1003"));

        QVERIFY(click(QStringLiteral("hangupButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("callNumber")), QStringLiteral("1001"), 5000);
        QVERIFY(overlayShown());
        QVERIFY(pill(QStringLiteral("callStatusPill")).startsWith(QStringLiteral("LIVE • ")));

        QVERIFY(click(QStringLiteral("minimizeButton")));
        QVERIFY(!overlayShown());
        QVERIFY(call()->activeCall());
        f.controller->setCallOverlayExpanded(true);
        QVERIFY(overlayShown());
        first->engine->hangup();
        QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 5000);
    }
};

QUORVEX_TEST_MAIN(TestActiveCallOverlay)
#include "tst_active_call_overlay.moc"
