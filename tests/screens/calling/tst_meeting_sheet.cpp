// The QR share dialog and the group-meeting sheet over the real controller, opened through
// their openers: the rendered QR code reads back as the payload; the sheet's tiles and
// texts follow the invitation, the call and the consult; mute and camera show and change
// the call's own state; only web links with a host are opened; an empty link is not
// "copied"; leaving ends the meeting, not the call.

#include "calling_host.h"
#include "controller/ai_area.h"
#include "screens/calling/agora_meeting_sheet_state.h"
#include "screens/settings/qr_decode.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"
#include "support/url_sink.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Checks the share dialog and the meeting sheet mostly by what a user would notice: item texts,
// clicks, the clipboard and the addresses handed to the desktop. Invitations are pushed as events
// by the fake service and reach the sheet through the controller's session, while calls come from
// answeredCall(). call() shows the window when needed and runs an opener, and openMeeting() goes
// on to the C++ state behind the sheet. init() installs link handlers and a clipboard text that
// are shared by the whole process, so cleanup() has to take the handlers off again.
const QByteArray kMeetingHost =
    "function openQr(payload, subtitle, title) {\n"
    " return Sheets.open(SheetCatalog.QrShare, w.contentItem, { payload: payload, subtitle: subtitle, title: title }); }\n"
    "function openMeeting() { return Sheets.open(SheetCatalog.AgoraMeeting, w.contentItem, { controller: w.controller }); }";

// The query has two parameters, so a link that is cut or altered at "?" or "&" on its way to the
// clipboard, the browser or the QR code no longer compares equal.
const QString kJoin = QStringLiteral("https://meet.quorvex.test/join/implant_case_review?token=abc-123&ext=1002");

} // namespace


class TestMeetingSheet : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    // Takes the addresses that QDesktopServices would otherwise pass to the system's browser and
    // keeps them in `opened` for the checks.
    UrlSink browser;
    std::unique_ptr<FakeSipCall> sipCall; // outlives the controller's engine

    // The arguments go to the script function in order, so openQr needs payload, subtitle, title.
    // The window appears on the first use in a case; whatever was set up before that is already in
    // place when the QML loads.
    QObject* call(const char* function, const QVariantList& args = {})
    {
        if (!h.window && !h.show(f.controller, kMeetingHost, 900, 1000))
            return nullptr;
        return callOpener(h.window.get(), function, args);
    }
    // Gives null when the opener fails or when the "meeting" property holds no such state, so one
    // check by the caller covers both.
    AgoraMeetingSheetState* openMeeting()
    {
        QObject* sheet = call("openMeeting");
        return sheet ? qvariant_cast<AgoraMeetingSheetState*>(sheet->property("meeting")) : nullptr;
    }
    // The event arrives asynchronously. Waiting for the session here means that a sheet opened
    // afterwards starts with the invitation already known.
    void invite(const Json& data)
    {
        f.service->pushEvent(QStringLiteral("agora:meeting_invite"), data);
        QTRY_VERIFY(f.controller->agoraSession());
    }
    QStringList tileTexts(const QString& name) const { return textsOf(h.window.get(), name); }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.signIn(makeJwt(3600));
        // Invitations are sent as realtime events, so the connection has to be up before a case
        // can push one.
        QTRY_VERIFY(f.controller->realtimeConnected());
        f.settleRefreshReads();
        // Handlers are registered per scheme and call the slot named "open". Both web schemes are
        // covered, so that no case starts a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        browser.opened.clear();
        // A known text makes "nothing was copied" testable: the clipboard must still say "before"
        // afterwards.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup()
    {
        // The handlers are global to the process and would go on pointing at `browser` after this
        // test object is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        h.close();
        f.tearDown();
        sipCall.reset();
    }

    // The code on screen reads back as the payload; "Copy Link" copies it and the dialog
    // stays open; "Done" closes it.
    void qrDialogEncodesThePayload()
    {
        QPointer<QObject> dialog = call("openQr", {kJoin, QStringLiteral("Channel: implant_case_review"), QStringLiteral("Agora Invite QR")});
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(h.text(QStringLiteral("qrShareTitle")), QStringLiteral("Agora Invite QR"));
        QCOMPARE(h.text(QStringLiteral("qrShareSubtitle")), QStringLiteral("Channel: implant_case_review"));
        QQuickItem* code = h.item(QStringLiteral("qrShareCode"));
        QVERIFY(code);
        // L is the lowest of the four QR correction levels. It leaves the most room for data,
        // which keeps the modules larger for a long link.
        QCOMPARE(code->property("errorCorrection").toString(), QStringLiteral("L"));
        // The area reaches 10 units past the item on each side, to include the light margin a QR
        // reader needs. The grabbed image is in device pixels, so scene coordinates are multiplied
        // by the ratio: at a ratio of 2, an item at x = 110 gives an area from 100, cut from pixel
        // 200.
        const auto read = [&] {
            const QRectF area = code->mapRectToScene(QRectF(-10, -10, code->width() + 20, code->height() + 20));
            const QImage shot = h.window->grabWindow();
            const qreal dpr = shot.devicePixelRatio();
            return decodeQrCodes(shot.copy(QRectF(area.topLeft() * dpr, area.size() * dpr).toRect()));
        };
        // read() grabs the window anew on each retry, so a picture taken before the code was fully
        // painted does no harm.
        QTRY_COMPARE(read(), QStringList{kJoin});

        QVERIFY(h.click(QStringLiteral("qrShareCopy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), kJoin);
        QVERIFY(dialog && dialog->property("opened").toBool());
        QVERIFY(h.click(QStringLiteral("qrShareDone")));
        QTRY_VERIFY(!dialog);
    }

    // No invitation: the room's name, no QR or link buttons, a lobby for three; without a
    // call, mute and camera change only the labels.
    void withoutAnInvitation()
    {
        AgoraMeetingSheetState* meeting = openMeeting();
        QVERIFY(meeting);
        QTRY_COMPARE(h.text(QStringLiteral("agoraSubtitle")), QStringLiteral("Quorvex Agora Escalation Room"));
        QVERIFY(!h.shown(QStringLiteral("agoraHeaderQr")));
        QVERIFY(!h.shown(QStringLiteral("agoraWebBridge")));
        QVERIFY(!h.shown(QStringLiteral("agoraCopyLink")));
        QVERIFY(!h.shown(QStringLiteral("agoraInviteQr")));
        // Built from the extension the controller reports, so the expected label follows the
        // signed-in account and not a fixed number.
        const QString own = QStringLiteral("Ext %1 (You)").arg(f.controller->registeredExtension());
        QCOMPARE(tileTexts(QStringLiteral("agoraTileLabel")), (QStringList{own, QStringLiteral("Group Lobby")}));
        QCOMPARE(tileTexts(QStringLiteral("agoraTileSub")),
                 (QStringList{QStringLiteral("Speaking • Host"), QStringLiteral("Scan QR or open link to join (3+)")}));

        QVERIFY(h.click(QStringLiteral("agoraMute")));
        QCOMPARE(h.text(QStringLiteral("agoraMute")), QStringLiteral("Unmute"));
        // value(0) gives an empty string for an empty list, where at(0) would assert. That matters
        // while retrying, as the tiles may be in the middle of an update.
        QTRY_COMPARE(tileTexts(QStringLiteral("agoraTileSub")).value(0), QStringLiteral("Muted"));
        QVERIFY(h.click(QStringLiteral("agoraCamera")));
        QCOMPARE(h.text(QStringLiteral("agoraCamera")), QStringLiteral("Cam OFF"));
        QVERIFY(!f.controller->call()->activeCall());
    }

    // The labels read the call's own flags, whatever they were when the sheet opened, and
    // a press changes the call.
    void muteAndCameraFollowTheCall()
    {
        sipCall = answeredCall(f, QStringLiteral("1003"));
        QVERIFY(sipCall);
        f.controller->toggleMute(); // muted before the sheet opens
        AgoraMeetingSheetState* meeting = openMeeting();
        QVERIFY(meeting);
        QTRY_COMPARE(h.text(QStringLiteral("agoraMute")), QStringLiteral("Unmute"));
        QCOMPARE(h.text(QStringLiteral("agoraCamera")), QStringLiteral("Cam OFF")); // an audio call
        QVERIFY(tileTexts(QStringLiteral("agoraTileLabel")).contains(f.controller->call()->activeCall()->label));
        QVERIFY(tileTexts(QStringLiteral("agoraTileSub")).contains(QStringLiteral("1003 • Connected")));

        // The call was muted beforehand, so this press must unmute it: isMuted goes from true to
        // false and the label from "Unmute" to "Mute". A sheet with a flag of its own, starting at
        // false, would get both the wrong way round.
        QVERIFY(h.click(QStringLiteral("agoraMute")));
        QVERIFY(!f.controller->call()->activeCall()->isMuted);
        QTRY_COMPARE(h.text(QStringLiteral("agoraMute")), QStringLiteral("Mute"));
        QVERIFY(h.click(QStringLiteral("agoraCamera")));
        QVERIFY(f.controller->call()->activeCall()->isCameraEnabled);
        QTRY_COMPARE(h.text(QStringLiteral("agoraCamera")), QStringLiteral("Cam ON"));

        // A consult takes the lobby's place.
        f.controller->call()->setConsultTarget(QStringLiteral("1004"));
        // Waiting for the consult's tile comes first. Only then does the missing lobby show the
        // new layout and not a moment in between.
        QTRY_VERIFY(tileTexts(QStringLiteral("agoraTileLabel")).contains(QStringLiteral("Ext 1004")));
        QVERIFY(!tileTexts(QStringLiteral("agoraTileLabel")).contains(QStringLiteral("Group Lobby")));
    }

    // Takes one invitation through a single open sheet. The same join_url is copied, opened and
    // drawn as a QR code, and each of the three has to pass it on unchanged.
    void invitationTexts()
    {
        invite(Json{{"channel_name", "implant_case_review"}, {"join_url", kJoin.toStdString()}, {"participant_count", 2}});
        AgoraMeetingSheetState* meeting = openMeeting();
        QVERIFY(meeting);
        QTRY_COMPARE(h.text(QStringLiteral("agoraSubtitle")), QStringLiteral("Channel: implant_case_review • Set App ID in Security"));
        QVERIFY(!tileTexts(QStringLiteral("agoraTileLabel")).contains(QStringLiteral("Group Lobby"))); // two: no lobby

        // The spy is attached before the click because it records only signals emitted after its
        // creation. The notice's text is the signal's first argument.
        QSignalSpy notices(meeting, &AgoraMeetingSheetState::noticeRequested);
        QVERIFY(h.click(QStringLiteral("agoraCopyLink")));
        QCOMPARE(QGuiApplication::clipboard()->text(), kJoin);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Copied join link for implant_case_review"));

        QVERIFY(h.click(QStringLiteral("agoraWebBridge")));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(kJoin)});

        QVERIFY(h.click(QStringLiteral("agoraInviteQr")));
        QTRY_VERIFY(h.shown(QStringLiteral("qrShareCode")));
        // Reads the text given to the code item. That the drawn picture decodes to its payload is
        // already covered by qrDialogEncodesThePayload().
        QCOMPARE(h.item(QStringLiteral("qrShareCode"))->property("text").toString(), kJoin);
        QCOMPARE(h.text(QStringLiteral("qrShareTitle")), QStringLiteral("Agora Invite QR"));

        // When the invitation goes elsewhere the sheet falls back to the room's name.
        f.controller->ai()->clearAgoraSession();
        QTRY_COMPARE(h.text(QStringLiteral("agoraSubtitle")), QStringLiteral("Quorvex Agora Escalation Room"));
    }

    // Only an http(s) address with a host reaches the browser; anything else is refused
    // with a notice.
    void onlyWebLinksAreOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << kJoin << true;
        QTest::newRow("http") << "http://meet.quorvex.test/r/1" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("app link") << "quorvex://dial/1002" << false;
        // The scheme is right but nothing stands between the second and third slash, so a check of
        // the scheme alone would let this one through.
        QTest::newRow("no host") << "https:///join" << false;
        // Without a scheme QUrl takes the whole text as a relative path, so what looks like a host
        // is not one.
        QTest::newRow("no scheme") << "meet.quorvex.test/join" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebLinksAreOpened()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        // The rule is checked twice: first on the static function, then through the button, which
        // has to obey the same answer.
        QCOMPARE(AgoraMeetingSheetState::isOpenableLink(link), opened);
        invite(Json{{"channel_name", "room"}, {"join_url", link.toStdString()}});
        AgoraMeetingSheetState* meeting = openMeeting();
        QVERIFY(meeting);
        QSignalSpy notices(meeting, &AgoraMeetingSheetState::noticeRequested);
        // The button is there even for links that will be refused, the empty one included. The
        // refusal comes on the press, not by hiding the button.
        QTRY_VERIFY(h.shown(QStringLiteral("agoraWebBridge")));
        QVERIFY(h.click(QStringLiteral("agoraWebBridge")));
        // A press has exactly one result: either the address is opened without a notice, or a
        // notice appears and nothing is opened.
        QCOMPARE(browser.opened.size(), opened ? 1 : 0);
        QCOMPARE(notices.size(), opened ? 0 : 1);
        if (!opened)
            QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("This meeting link is not a web address, so it was not opened."));
    }

    // An invitation without a link copies nothing and does not say "Copied".
    void emptyLinkIsNotCopied()
    {
        // Here join_url is left out altogether, whereas the "empty" row of the link table sends it
        // as an empty string.
        invite(Json{{"channel_name", "room"}});
        AgoraMeetingSheetState* meeting = openMeeting();
        QVERIFY(meeting);
        QSignalSpy notices(meeting, &AgoraMeetingSheetState::noticeRequested);
        QTRY_VERIFY(h.shown(QStringLiteral("agoraCopyLink")));
        QVERIFY(h.click(QStringLiteral("agoraCopyLink")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("This meeting has no join link to copy."));
    }

    // Sets up the call and the invitation side by side, so that one press of Leave can show the
    // difference: the session is gone and the sheet destroyed, while activeCall() still returns
    // the call.
    void leavingEndsTheMeetingNotTheCall()
    {
        sipCall = answeredCall(f, QStringLiteral("1003"));
        QVERIFY(sipCall);
        invite(Json{{"channel_name", "room"}, {"join_url", kJoin.toStdString()}});
        // Uses call() and not openMeeting(), because the sheet object itself is needed to see it
        // open and later to wait for its destruction.
        QPointer<QObject> sheet = call("openMeeting");
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(h.click(QStringLiteral("agoraLeave")));
        QTRY_VERIFY(!sheet);
        QVERIFY(!f.controller->agoraSession());
        QVERIFY(f.controller->call()->activeCall());
    }
};

QUORVEX_TEST_MAIN(TestMeetingSheet)
#include "tst_meeting_sheet.moc"
