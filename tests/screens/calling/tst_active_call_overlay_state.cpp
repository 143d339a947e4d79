// The call overlay's state over the real controller and the fake service: the pills' texts
// and tones, the status pill through a call's life, the CRM line, the pad and panel that
// exclude each other, one switch-side operation at a time with its notice, an answer
// after the overlay went, blank targets, and which change signals the timer and the
// quality sample fire (only their own pills' bindings re-evaluate).

#include "controller/controller_fixture.h"
#include "screens/calling/active_call_overlay_state.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Checks what the overlay's state object reports for a given call and what its actions do, without
// loading any QML. Tests write a call, its seconds, a quality sample or a consult target straight
// into the controller's CallState, then read the derived texts, tones and flags back from the
// state object. Switch operations and the CRM lookup go through the fake service instead, and a
// held reply lets a test look at the time between request and answer. Those operation tests keep a
// fixed order: sign in, set the reply, run the operation, release the reply.
const QString kOverlayStateControl = QStringLiteral("/api/mobile/calls/control");

// Leaves direction, holds and transfer at their defaults, which the overlay reads as a plain
// outbound call; tests set only the fields they are about.
ActiveSoftphoneCall sampleActiveCall()
{
    ActiveSoftphoneCall c;
    c.callUuid = QStringLiteral("sip_1700000000000");
    c.label = QStringLiteral("Front desk");
    c.number = QStringLiteral("1001");
    return c;
}

// The codec is fixed and differs from the settings' AUTO, so a text shows which of the two it came
// from. An empty sas stands for a sample without one.
CallQualitySample sample(double mos, double rtt, const QString& label, const QString& sas)
{
    CallQualitySample s;
    s.mos = mos;
    s.rttMs = rtt;
    s.label = label;
    s.codec = QStringLiteral("OPUS 48kHz");
    s.sas = sas;
    return s;
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row starts
// with a fresh state object and none relies on what an earlier one left.
class TestActiveCallOverlayState : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    std::unique_ptr<ActiveCallOverlayState> state;

    CallState* call() const { return f.controller->call(); }
    // The overlay counts as shown only with both an active call and the expanded flag, so this
    // sets the two together. Tests about the minimised overlay call setActiveCall alone.
    void startCall(const ActiveSoftphoneCall& c = sampleActiveCall())
    {
        call()->setActiveCall(c);
        call()->setCallOverlayExpanded(true);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        state = std::make_unique<ActiveCallOverlayState>();
        state->setController(f.controller);
    }
    void cleanup()
    {
        // The state object was handed the fixture's controller, so it goes first and holds no
        // pointer to it during the teardown.
        state.reset();
        f.tearDown();
    }

    // The rows sit on both sides of each tone limit: 4.0 is good and 3.9 a warning, 3.4 still a
    // warning and 3.3 critical. The word in the text comes from the sample's label, not from the
    // score, which is why a critical 3.3 still reads Good.
    void qualityPill_data()
    {
        QTest::addColumn<double>("mos");
        QTest::addColumn<double>("rtt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("tone");
        QTest::newRow("4.0 is good") << 4.0 << 23.6 << "MOS 4.0 Good • 24ms" << StatusTone::good();
        QTest::newRow("3.9 is a warning") << 3.9 << 80.2 << "MOS 3.9 Good • 80ms" << StatusTone::warning();
        QTest::newRow("3.4 is a warning") << 3.4 << 120.0 << "MOS 3.4 Good • 120ms" << StatusTone::warning();
        // 300.5 is exact in binary, so this row pins the rounding of a half: it goes up to 301,
        // where truncating or rounding to even would give 300.
        QTest::newRow("3.3 is critical") << 3.3 << 300.5 << "MOS 3.3 Good • 301ms" << StatusTone::critical();
        QTest::newRow("HD") << 4.4 << 8.0 << "MOS 4.4 Good • 8ms" << StatusTone::good();
    }
    void qualityPill()
    {
        QFETCH(double, mos);
        QFETCH(double, rtt);
        QFETCH(QString, text);
        QFETCH(QColor, tone);
        startCall();
        // With a call but no sample yet the pill stays hidden, rather than showing a score of
        // zero.
        QVERIFY(!state->qualityShown());
        call()->setCallQualitySample(sample(mos, rtt, QStringLiteral("Good"), QString()));
        QVERIFY(state->qualityShown());
        QCOMPARE(state->qualityText(), text);
        QCOMPARE(state->qualityTone(), tone);
    }

    void securityPill()
    {
        startCall();
        // No sample: the settings' codec, upper case.
        QCOMPARE(state->securityText(), QStringLiteral("AUTO • DTLS-SRTP"));
        call()->setCallQualitySample(sample(4.2, 20, QStringLiteral("HD"), QString()));
        QCOMPARE(state->securityText(), QStringLiteral("OPUS 48kHz • DTLS-SRTP"));
        // Same codec, now with a SAS: the third part is appended only when the sample carries one,
        // so the text before it must not change.
        call()->setCallQualitySample(sample(4.2, 20, QStringLiteral("HD"), QStringLiteral("4F-A1")));
        QCOMPARE(state->securityText(), QStringLiteral("OPUS 48kHz • DTLS-SRTP • SAS 4F-A1"));
    }

    // Text and tone are chosen separately. For the text a transfer outranks our hold, our hold
    // outranks the other party's, and a live call comes last. The tone ignores the transfer: a
    // transferring call is good while live and a warning while on hold.
    void statusPill_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("onHold");
        QTest::addColumn<bool>("heldByRemote");
        QTest::addColumn<QString>("transferredTo"); // "" for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("tone");
        QTest::newRow("ringing") << false << false << false << "" << "DIALING / RINGING..." << StatusTone::warning();
        QTest::newRow("live") << true << false << false << "" << "LIVE • 01:05" << StatusTone::good();
        QTest::newRow("on hold") << true << true << false << "" << "ON HOLD • 01:05" << StatusTone::warning();
        QTest::newRow("held by the other party") << true << false << true << ""
                                                 << "Held by the other party • 01:05" << StatusTone::warning();
        QTest::newRow("held by both: ours first") << true << true << true << "" << "ON HOLD • 01:05" << StatusTone::warning();
        // The transfer mark may be a word instead of an extension; it is put after EXT unchanged.
        QTest::newRow("parked") << true << false << false << "Parked" << "TRANSFERRING → EXT Parked" << StatusTone::good();
        QTest::newRow("merged") << true << false << false << "3-WAY CONF (1003)" << "TRANSFERRING → EXT 3-WAY CONF (1003)"
                                << StatusTone::good();
        QTest::newRow("blind transfer on hold") << true << true << false << "1003" << "TRANSFERRING → EXT 1003"
                                                << StatusTone::warning();
    }
    void statusPill()
    {
        QFETCH(bool, connected);
        QFETCH(bool, onHold);
        QFETCH(bool, heldByRemote);
        QFETCH(QString, transferredTo);
        QFETCH(QString, text);
        QFETCH(QColor, tone);
        ActiveSoftphoneCall c = sampleActiveCall();
        c.isOnHold = onHold;
        c.isHeldByRemote = heldByRemote;
        // An empty column leaves the optional unset, so those rows test a call with no transfer,
        // not one transferred to an empty target.
        if (!transferredTo.isEmpty())
            c.transferredTo = transferredTo;
        startCall(c);
        call()->setCallConnected(connected);
        // 65 seconds is one minute and five, hence 01:05 in the rows. The ringing row gets the
        // same value and must still show no time.
        call()->setCallSeconds(65);
        QCOMPARE(state->statusText(), text);
        QCOMPARE(state->statusTone(), tone);
        // Hold and Resume are ours alone: the other party's hold leaves Resume unlit.
        QCOMPARE(state->isOnHold(), onHold);
    }

    void shownAndTheCallsOwnTexts()
    {
        QVERIFY(!state->shown());
        ActiveSoftphoneCall c = sampleActiveCall();
        c.isIncoming = true;
        c.dtmfSent = QStringLiteral("12#");
        // Set directly instead of through startCall, so the call exists while the overlay is still
        // collapsed.
        call()->setActiveCall(c);
        QVERIFY(!state->shown()); // minimised
        call()->setCallOverlayExpanded(true);
        QVERIFY(state->shown());
        QCOMPARE(state->directionText(), QStringLiteral("INBOUND CALL"));
        QCOMPARE(state->directionTone(), StatusTone::outbound());
        QCOMPARE(state->dtmfText(), QStringLiteral("DTMF Tones Sent: 12#"));
        QCOMPARE(state->videoPlaceholder(), QStringLiteral("HD Video P2P Stream • 1001"));
        // Replacing the call must renew the texts taken from it: the direction flips, and the
        // tones sent in the earlier call do not carry over.
        call()->setActiveCall(sampleActiveCall());
        QCOMPARE(state->directionText(), QStringLiteral("OUTBOUND CALL"));
        QCOMPARE(state->directionTone(), StatusTone::info());
        QVERIFY(state->dtmfText().isEmpty());
        // The test does not collapse the overlay first; losing the call is enough to hide it.
        call()->setActiveCall(std::nullopt);
        QVERIFY(!state->shown());
    }

    // Company and notes drop out of the line when there are none, while the call count stays even
    // at 0. The 2 in the first row is the length of the notes array, the 7 is total_calls.
    void crmLine_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("text");
        QTest::newRow("company and notes")
            << R"({"number":"1001","matched":true,"company":"Acme","total_calls":7,"notes":[{"text":"a"},{"text":"b"}]})"
            << "CRM: Acme • 7 calls • 2 notes";
        QTest::newRow("unmatched, no notes") << R"({"number":"1001","matched":false,"total_calls":0,"notes":[]})" << "CRM: 0 calls";
    }
    void crmLine()
    {
        QFETCH(QString, profile);
        QFETCH(QString, text);
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/mobile/crm/lookup"), Reply::json(*json::parseObject(profile.toUtf8())));
        startCall();
        QVERIFY(!state->crmShown());
        // Created after startCall, so what it counts comes from the lookup and not from the call
        // being set up.
        QSignalSpy crm(state.get(), &ActiveCallOverlayState::crmChanged);
        // Blocks until the lookup has finished, so the checks below need no polling.
        QCoro::waitFor(f.controller->lookupCrmCaller(QStringLiteral("1001")));
        QVERIFY(state->crmShown());
        QCOMPARE(state->crmText(), text);
        QVERIFY(crm.count() >= 1);
    }

    // Needs no active call: the toggles are the state's own. transferActive is true while the
    // panel is open or a consult target is set, and each cause is checked without the other.
    void padAndPanelExcludeEachOther()
    {
        state->toggleDtmfPad();
        QVERIFY(state->showDtmfPad() && !state->showTransferPanel());
        state->toggleTransferPanel();
        QVERIFY(!state->showDtmfPad() && state->showTransferPanel());
        QVERIFY(state->transferActive());
        state->toggleDtmfPad();
        QVERIFY(state->showDtmfPad() && !state->showTransferPanel());
        // Closing one leaves the other as it is.
        state->toggleDtmfPad();
        QVERIFY(!state->showDtmfPad() && !state->showTransferPanel());
        QVERIFY(!state->transferActive());
        // A consult target lights the Transfer tile with the panel shut.
        call()->setConsultTarget(QStringLiteral("1003"));
        QVERIFY(state->transferActive());
        QCOMPARE(state->consultButtonText(), QStringLiteral("+1 Consult Limit Reached"));
        // Only the target has been set so far; until a status is given the text reads DIALING.
        QCOMPARE(state->consultText(), QStringLiteral("Consult: 1003 • DIALING"));
        call()->setConsultStatus(QStringLiteral("CONNECTED"));
        QCOMPARE(state->consultText(), QStringLiteral("Consult: 1003 • CONNECTED"));
    }

    // A tap while an operation runs is dropped, not queued; the notice follows the answer.
    void oneCallControlAtATime_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("isError");
        QTest::newRow("done") << R"({"ok": true, "message": "Call parked on 701"})" << "Call parked on 701" << false;
        QTest::newRow("refused") << R"({"ok": false, "message": "Park slots full"})" << "Park slots full" << true;
    }
    // Merge is kept in flight by a held reply while Park is tapped. One request and one notice at
    // the end show that the second tap was neither sent nor kept for later.
    void oneCallControlAtATime()
    {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(bool, isError);
        f.signIn(makeJwt(3600));
        // The operation is made in the name of the registered extension, so the test waits for it
        // before starting.
        QTRY_COMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        startCall();
        f.service->on("POST", kOverlayStateControl, Reply::held(Reply::json(*json::parseObject(answer.toUtf8()))));
        QSignalSpy notices(state.get(), &ActiveCallOverlayState::noticeRequested);
        state->runCallControl(ActiveCallOverlayState::CallControl::Merge);
        // Busy is set before runCallControl returns, without waiting for the service; a second tap
        // in the same instant would already be dropped.
        QVERIFY(state->callControlBusy());
        // Waits until the Merge request has reached the service, so the count of 1 below cannot
        // pass merely because nothing has arrived yet.
        QTRY_COMPARE(f.service->heldCount(), 1);
        state->runCallControl(ActiveCallOverlayState::CallControl::Park);
        QCoreApplication::processEvents();
        QCOMPARE(f.service->countOf("POST", kOverlayStateControl), 1);
        // The one request must be the first tap's. The default value turns a missing action into a
        // failed comparison instead of an exception.
        QCOMPARE(QString::fromStdString(f.service->requestsTo("POST", kOverlayStateControl).first().json().value("action", std::string())),
                 QStringLiteral("conference_merge"));
        f.service->releaseHeld();
        QTRY_VERIFY(!state->callControlBusy());
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), notice);
        QCOMPARE(notices.first().at(1).toBool(), isError);
    }

    // The overlay went while the switch was asked: its answer shows nothing and touches nothing.
    void answerAfterTheOverlayWent()
    {
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        startCall();
        f.service->on("POST", kOverlayStateControl, Reply::held(Reply::json(Json{{"ok", true}, {"message", "Recording started"}})));
        state->runCallControl(ActiveCallOverlayState::CallControl::Record);
        QTRY_COMPARE(f.service->heldCount(), 1);
        // Destroyed while its request is still unanswered, so the answer arrives with no state
        // object left to report to.
        state.reset();
        f.service->releaseHeld();
        QTRY_VERIFY(call()->recordingActive()); // the controller still applies it
    }

    void blankTargetsDoNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
    }
    // The actions treat spaces like an empty target, though the setter stores them untrimmed. A
    // transfer mark, a hold or a consult target would each betray an action that went ahead.
    void blankTargetsDoNothing()
    {
        QFETCH(QString, target);
        startCall();
        state->setTransferTarget(target);
        state->warmConsult();
        state->blindTransfer();
        QVERIFY(!call()->activeCall()->transferredTo);
        QVERIFY(!call()->activeCall()->isOnHold);
        QVERIFY(!call()->consultTarget());
        QCOMPARE(state->transferTarget(), target); // the field keeps its text
    }

    // Each chip is flattened to number|text and the lists are compared in order, so the chips'
    // sequence is pinned too.
    void quickConsultChipsAreFixed()
    {
        const QVariantList chips = ActiveCallOverlayState::quickConsults();
        QStringList texts;
        for (const QVariant& c : chips)
            texts << c.toMap().value(QStringLiteral("number")).toString() + QLatin1Char('|') + c.toMap().value(QStringLiteral("text")).toString();
        QCOMPARE(texts, (QStringList{QStringLiteral("1002|Consult 1002 Sales"), QStringLiteral("1003|Consult 1003 AE"),
                                     QStringLiteral("600|Consult 600 Support RG"), QStringLiteral("3000|Consult 3000 Conf")}));
    }

    // QML may read the texts before it hands the state its controller: the controller's
    // arrival renews every group, also those whose own signals are rare (the line).
    void controllerArrivalRenewsEveryText_data()
    {
        QTest::addColumn<QByteArray>("signal");
        for (const char* s : {"shownChanged", "callChanged", "statusChanged", "qualityChanged", "lineChanged", "networkChanged",
                              "crmChanged", "callOpsChanged", "consultChanged", "meetingChanged", "videoChanged"})
            QTest::newRow(s) << QByteArray(s);
    }
    // Signs in before the new state object exists, so the extension is already settled and the
    // signal has to come from the controller's arrival, not from a later change of the line.
    void controllerArrivalRenewsEveryText()
    {
        QFETCH(QByteArray, signal);
        f.signIn(makeJwt(3600));
        QTRY_COMPARE(f.controller->registeredExtension(), QStringLiteral("1002"));
        // The fixture's state got its controller in init; only a new one can show the texts
        // without it. The extension is then empty, which leaves two spaces after Ext.
        ActiveCallOverlayState fresh;
        QCOMPARE(fresh.lineText(), QStringLiteral("Ext  • OPUS SRTP"));
        // The signal is known only by name here, so the spy takes a string signature; the leading
        // 2 is the code Qt's SIGNAL macro puts before one.
        QSignalSpy renewed(&fresh, QByteArray(QByteArrayLiteral("2") + signal + "()").constData());
        fresh.setController(f.controller);
        QVERIFY(renewed.count() >= 1);
        QCOMPARE(fresh.lineText(), QStringLiteral("Ext 1002 • OPUS SRTP"));
    }

    // The second's tick and the two-second sample each reach only their own pill.
    void tickAndSampleNotifyOnlyTheirPills()
    {
        startCall();
        call()->setCallConnected(true);
        // The spies start once the call is up and connected, so the signals of that setup are not
        // counted. The base class's changed is watched as well, since the tick must not fire the
        // general signal either.
        QSignalSpy status(state.get(), &ActiveCallOverlayState::statusChanged);
        QSignalSpy quality(state.get(), &ActiveCallOverlayState::qualityChanged);
        QSignalSpy callSpy(state.get(), &ActiveCallOverlayState::callChanged);
        QSignalSpy shown(state.get(), &ActiveCallOverlayState::shownChanged);
        QSignalSpy own(state.get(), &ScreenState::changed);
        call()->setCallSeconds(1);
        QCOMPARE(status.count(), 1);
        QCOMPARE(quality.count() + callSpy.count() + shown.count() + own.count(), 0);
        call()->setCallQualitySample(sample(4.3, 12, QStringLiteral("HD"), QString()));
        QCOMPARE(quality.count(), 1);
        // The spies are not cleared in between: the 1 is the status signal of the earlier tick, so
        // the sample itself added nothing here.
        QCOMPARE(status.count() + callSpy.count() + shown.count() + own.count(), 1);
    }
};

QUORVEX_TEST_MAIN(TestActiveCallOverlayState)
#include "tst_active_call_overlay_state.moc"
