// The call screens' scenes: the incoming-call banner and the minimised call bar in the
// shell's slots, the call screens' sheets over the shell, and the call overlay over real
// calls through the sample PBX.

#include "screenshots/scenes.h"

#include "screens/calling/active_call_overlay_state.h"
#include "screens/calling/ai_copilot_sheet_state.h"
#include "screens/calling/crm_caller_sheet_state.h"
#include "services/webrtc_call_media.h"
#include "sip-server/kamailio_server.h"
#include "support/fake_sip_user_agent.h"
#include "support/kamailio_harness.h"
#include "support/sip_test_phone.h"

#include <QCoroTask>

namespace quorvex::shots {

namespace {

// Calls the scripted agent reports; they live until the program ends.
std::vector<std::unique_ptr<testing::FakeSipCall>> g_calls;

// A call ringing in through the scripted agent, as an INVITE would.
void ringIn(const QString& number, const QString& name)
{
    // The id takes the count of calls made so far: ring-0, then ring-1. Nothing is removed from
    // the list, so ids do not repeat, and each call sits behind its own pointer, so the address
    // given to the listener stays good when the vector grows.
    g_calls.push_back(std::make_unique<testing::FakeSipCall>(QStringLiteral("ring-%1").arg(g_calls.size()),
                                                             sip::SipCallDirection::Incoming, number, name));
    sip::SipCallEvent event;
    // The remote originator marks the call as coming from the other side; the listener gets the
    // event directly, with no SIP traffic behind it.
    event.state = sip::SipCallState::CallInitiation;
    event.originator = sip::SipOriginator::Remote;
    g_sipAgent->listener->callStateChanged(g_calls.back().get(), event);
}

// A call screen's popup over the shell, made with the controller and `properties`.
QObject* openCallingPopup(const Stage& stage, SheetCatalog::Sheet sheet, QVariantMap properties, bool withController = true)
{
    // Without the shell there is nothing to open over; the null goes back to the scene, which
    // reports it as a failed set-up.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell)
        return nullptr;
    // The properties were passed by value, so the insert does not reach the caller's map.
    if (withController)
        properties.insert(QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller));
    return openSheet(shell, sheet, properties);
}

// A call in progress from the dialer, its overlay minimised.
void callInProgress(const Stage& stage, bool held)
{
    // The call starts as an incoming one and is then answered, so it has to ring before
    // answerIncomingCall has anything to take.
    ringIn(QStringLiteral("+15035550187"), QStringLiteral("Daniel Okafor"));
    stage.controller->answerIncomingCall(false);
    // Two minutes and five seconds, set by hand since the call was answered only a moment ago.
    stage.controller->call()->setCallSeconds(125);
    stage.controller->setCallOverlayExpanded(false);
    // This is a toggle: it puts the call on hold because a call just answered is not held yet.
    if (held)
        stage.controller->toggleHold();
}

} // namespace

// Each entry gives a name, the phase to enter, the settle time in milliseconds, the window sizes,
// the account and a stage function. The function runs once the workspace is in; false counts as a
// failure and no picture is saved. With two sizes and two themes, each scene here yields four
// files.
QList<RootScene> callScenes()
{
    return {
        {"incoming-call-banner", Phase::Workspace, 800, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The tab is chosen before the call rings, so the banner comes in over that tab.
             stage.controller->setSelectedTab(1);
             ringIn(QStringLiteral("+15035550142"), QStringLiteral("Margaret Ellison"));
             return true;
         }},
        {"minimized-call-bar", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             return true;
         }},
        {"minimized-call-bar-held", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, true);
             return true;
         }},
        {"crm-caller-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             QObject* sheet = openCallingPopup(stage, SheetCatalog::CrmCaller,
                                               {{QStringLiteral("number"), QStringLiteral("+15035550142")},
                                                {QStringLiteral("callUuid"), QStringLiteral("cdr_sample_1")}});
             if (!sheet)
                 return false;
             auto* form = sheet->findChild<CrmCallerSheetState*>();
             if (!form)
                 return false;
             // The form's loading has to end before the picture, or it would show the loading
             // state; the wait lasts five seconds at most.
             waitFor([form] { return !form->loading(); }, 5000);
             form->setDisposition(QStringLiteral("Sales Lead"));
             form->setNote(QStringLiteral("Wants the aligner payment plan in writing; call back Friday."));
             return true;
         }},
        {"meeting-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             stage.service->pushEvent(QStringLiteral("agora:meeting_invite"),
                                      Json{{"channel_name", "implant_case_review"},
                                           {"join_url", "https://meet.quorvex.example/j/implant_case_review"},
                                           {"participant_count", 4}, {"host_extension", "1004"}});
             // The invite reaches the controller through the event loop, so the session is polled
             // for: 100 turns of 20 ms, about two seconds at most, ending as soon as it is there.
             for (int i = 0; i < 100 && !stage.controller->agoraSession(); ++i)
                 QTest::qWait(20);
             return openCallingPopup(stage, SheetCatalog::AgoraMeeting, {}) != nullptr;
         }},
        {"qr-share-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The final false leaves the controller out: this dialog is given its payload,
             // subtitle and title and nothing else.
             QObject* dialog = openCallingPopup(stage, SheetCatalog::QrShare,
                                                {{QStringLiteral("payload"), QStringLiteral("https://meet.quorvex.example/j/implant_case_review")},
                                                 {QStringLiteral("subtitle"), QStringLiteral("Channel: implant_case_review")},
                                                 {QStringLiteral("title"), QStringLiteral("Agora Invite QR")}},
                                                false);
             return dialog != nullptr;
         }},
        {"security-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             // The scripted call carries no measured media, so the dialog's figures are filled in
             // here and put on the call before the popup opens.
             CallQualitySample sample;
             sample.mos = 4.3;
             sample.label = QStringLiteral("HD");
             sample.codec = QStringLiteral("OPUS 48kHz");
             sample.transport = QStringLiteral("DTLS-SRTP • WSS");
             sample.cipher = QStringLiteral("AES_CM_128_HMAC_SHA1_80");
             sample.sas = QStringLiteral("7K-Q2");
             sample.localFingerprint = QStringLiteral("3A:91:0C:5F:E2:77:B4:18:6D:C0:29:8E:F1:04:AB:3C:55:90:12:7E:DD:48:C6:0B:93:EA:21:7F:38:64:BD:05");
             stage.controller->call()->setCallQualitySample(sample);
             return openCallingPopup(stage, SheetCatalog::SecurityVerification, {}) != nullptr;
         }},
        {"audio-output-picker", Phase::Workspace, 700, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             // Blocks until the selection has run to its end, so the picker is made with the
             // loudspeaker already chosen.
             QCoro::waitFor(stage.controller->selectAudioOutput(QStringLiteral("speaker"), QStringLiteral("Loudspeaker")));
             // It opens itself once the outputs are in.
             return openCallingPopup(stage, SheetCatalog::AudioOutput, {}) != nullptr;
         }},
        {"ai-copilot-sheet", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             callInProgress(stage, false);
             // The sheet takes the controller's active call as a property, which is why
             // callInProgress has to come first.
             QObject* sheet = openCallingPopup(stage, SheetCatalog::AiCopilot,
                                               {{QStringLiteral("call"), stage.controller->call()->property("activeCall")}});
             if (!sheet)
                 return false;
             auto* coach = sheet->findChild<AiCopilotSheetState*>();
             if (!coach)
                 return false;
             coach->setRemark(QStringLiteral("Customer wants urgent refund or cancellation"));
             coach->coach(coach->remark());
             // The coaching runs on after coach() returns; the picture waits for it to finish, up
             // to five seconds.
             waitFor([coach] { return !coach->busy(); }, 5000);
             return true;
         }},
    };
}

// The steps run on a connected call to extension 1001, with the overlay's state already found;
// returning false counts as a failure. The flag after the name makes the call a video one on both
// ends. An entry with empty steps, like the video scene, is saved after its settle time alone.
QList<OverlayScene> overlayScenes()
{
    return {
        {"call-overlay-audio", false,
         [](const Stage& stage, ActiveCallOverlayState*) {
             stage.controller->sendDtmf(QStringLiteral("12"));
             return true;
         }},
        {"call-overlay-video", true, {}, 1500},
        {"call-overlay-keypad", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             overlay->toggleDtmfPad();
             stage.controller->sendDtmf(QStringLiteral("4"));
             return true;
         }},
        {"call-overlay-transfer", false,
         [](const Stage&, ActiveCallOverlayState* overlay) {
             // The panel is only opened and its target filled in; no transfer is started, so the
             // call stays as it was.
             overlay->toggleTransferPanel();
             overlay->setTransferTarget(QStringLiteral("1003"));
             return true;
         }},
        // A blind transfer the far phone refuses: the panel says why.
        {"call-overlay-transfer-refused", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             overlay->toggleTransferPanel();
             overlay->setTransferTarget(QStringLiteral("1003"));
             overlay->blindTransfer();
             // The refusal has to come back from the far side through the PBX, so the notice is
             // polled for, 200 times 20 ms, or about four seconds at most.
             for (int i = 0; i < 200 && !stage.controller->call()->consultLimitNotice(); ++i)
                 QTest::qWait(20);
             // The panel's notice is below the controls: scrolled into view.
             auto* notice = stage.window->findChild<QQuickItem*>(QStringLiteral("consultLimitNotice"));
             // Climbs from the notice through its visual parents to the nearest flickable. With no
             // notice the loop does not run, and the return below fails the scene.
             for (QQuickItem* up = notice; up; up = up->parentItem()) {
                 if (up->inherits("QQuickFlickable")) {
                     // The furthest scroll position is the content's height less the view's: 900
                     // in a view of 600 gives 300. Content of 500 would give -100, which the max
                     // below turns into 0, so a short panel stays at its top.
                     const qreal end = up->property("contentHeight").toReal() - up->height();
                     up->setProperty("contentY", std::max<qreal>(0, end));
                     break;
                 }
             }
             return notice && stage.controller->call()->consultLimitNotice().has_value();
         }},
        // A consult to Riley (1003), who rings; a second is refused with the limit notice.
        {"call-overlay-consult", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             overlay->toggleTransferPanel();
             overlay->quickConsult(QStringLiteral("1003"));
             // The second consult must come while the first one is ringing, so that state is
             // awaited for up to about four seconds. A missing status reads as an empty string,
             // which does not match and keeps the loop going.
             for (int i = 0; i < 200 && stage.controller->call()->consultStatus().value_or(QString()) != QLatin1String("RINGING"); ++i)
                 QTest::qWait(20);
             overlay->quickConsult(QStringLiteral("600"));
             // Success rests on the first consult still being there after the second was tried.
             return stage.controller->hasConsultCall();
         }},
        // The switch refuses to park: the critical notice.
        {"call-overlay-park-refused", false,
         [](const Stage& stage, ActiveCallOverlayState* overlay) {
             // The answer is set before Park is run, so that the request meets the refusal.
             stage.service->on("POST", QStringLiteral("/api/mobile/calls/control"),
                               testing::Reply::json(Json{{"ok", false}, {"message", "All park slots are busy"}}));
             overlay->runCallControl(ActiveCallOverlayState::CallControl::Park);
             // The control stays busy until its reply is handled; the picture is taken after that,
             // or after five seconds.
             waitFor([overlay] { return !overlay->callControlBusy(); }, 5000);
             return true;
         }},
    };
}

// Makes a phone for the extension, signs it in to the given PBX and hands it to the caller, who
// owns it and must keep it as long as the call needs its far end. The media factory is shared, so
// a phone can carry real WebRTC media or a fake.
std::unique_ptr<testing::TestPhone> samplePhone(const sipserver::KamailioServer& pbx, const QString& extension,
                                                std::shared_ptr<sip::CallMediaFactory> media)
{
    auto phone = std::make_unique<testing::TestPhone>(extension, std::move(media));
    SipRegistrationConfig account = testing::testAccount(pbx, extension);
    // Replaces the test account's password with one derived from the extension, as the sample
    // PBX's accounts differ from the harness's own.
    account.password = QStringLiteral("sip-%1-sample").arg(extension);
    QCoro::waitFor(phone->engine->connectAndRegister(account));
    // The connect call can return before the registrar has accepted the phone, so registration is
    // polled for 250 times 20 ms, five seconds or so. The phone is returned in either case;
    // isRegistered tells which it was.
    for (int i = 0; i < 250 && !phone->engine->isRegistered(); ++i)
        QTest::qWait(20);
    return phone;
}

} // namespace quorvex::shots
