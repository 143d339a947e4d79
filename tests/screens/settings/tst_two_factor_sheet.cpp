// The two-step sign-in sheet over the real controller and the fake service: turning it on
// (the secret, the QR code read back by a real decoder, a wrong code, the right one with
// its backup codes shown once) and off behind the biometric check.

#include "screens/settings/two_factor_sheet_state.h"
#include "screens/settings/qr_decode.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"
#include "widgets/ui_kit.h"

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Must stay equal to the secret= part of kOtpauth: the manual key and the clipboard are compared
// with this constant, the decoded QR code with the URI.
const QString kTotpSecret = QStringLiteral("JBFHX9CSUMMI2IFV");
const QString kOtpauth = QStringLiteral(
    "otpauth://totp/Quorvex:agent%40sample.test?secret=JBFHX9CSUMMI2IFV&issuer=Quorvex&algorithm=SHA1&digits=6&period=30");

// The sheet opens itself once it is created, so showing the harness window is all a test has to
// do.
const QByteArray kTwoFactorSheet = "TwoFactorSheet { controller: w.controller; Component.onCompleted: open() }";

Json setupAnswer()
{
    Json a = Json::object();
    a["secret"] = kTotpSecret.toStdString();
    a["otpauth_url"] = kOtpauth.toStdString();
    // Differs from the issuer "Quorvex" inside the URI, so the "Manual setup key (Quorvex Cloud)"
    // label can only come from this field.
    a["issuer"] = "Quorvex Cloud";
    return a;
}

} // namespace

// One fixture and one harness serve all the tests; init() and cleanup() renew them around each
// test function and each turnOff() row. A test first sets the service's canned answers, then works
// the sheet by object names, and checks both what is shown and what the controller or the service
// holds.
class TestTwoFactorSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    SettingsHarness h;

    // Looked up on every call and not kept, because a test may show a second sheet. Needs a
    // window, so h.show() comes first.
    TwoFactorSheetState* state() const { return h.window->findChild<TwoFactorSheetState*>(); }

    // A canned answer: a verify or disable request does not change it, so a test that opens the
    // sheet again after a turn-on has to call status(true) itself.
    void status(bool enabled)
    {
        f.service->on("GET", QStringLiteral("/api/auth/2fa/status"), Reply::json(Json{{"enabled", enabled}}));
    }

    // The sheet shown and its status read.
    void openSheet()
    {
        // Signs in on the first opening only; a second opening in the same test keeps the session
        // and whatever the controller holds.
        if (!f.controller->user())
            f.signIn(makeJwt(3600));
        QVERIFY(h.show(f.controller, kTwoFactorSheet));
        QVERIFY(state());
        // The pill and the blocks depend on the status answer, so nothing is checked or clicked
        // before the read has ended.
        QTRY_VERIFY(!state()->loading());
    }

    // Set-up started and its block shown.
    void startSetup()
    {
        // Set before the click, which sends the request.
        f.service->on("POST", QStringLiteral("/api/auth/2fa/setup"), Reply::json(setupAnswer()));
        QVERIFY(h.click(QStringLiteral("start2faSetup")));
        QTRY_VERIFY(h.shown(QStringLiteral("setupBlock")));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // Comes after setUp(), which prepares the service, and before any sign-in, since signing
        // in reads the status too. Every test therefore starts with two-step login off.
        status(false);
    }
    void cleanup()
    {
        // The window goes before the fixture, as its sheet is bound to the fixture's controller.
        h.close();
        f.tearDown();
    }

    void turnOnWithQrCodeAndBackupCodes()
    {
        openSheet();
        QCOMPARE(h.text(QStringLiteral("statusPillLabel")), QStringLiteral("OFF"));
        QVERIFY(h.shown(QStringLiteral("start2faSetup")));
        QVERIFY(!h.shown(QStringLiteral("disableBlock")));
        startSetup();
        QVERIFY(!h.shown(QStringLiteral("start2faSetup")));
        QCOMPARE(h.text(QStringLiteral("manualKey")), kTotpSecret);
        QCOMPARE(h.text(QStringLiteral("manualKeyLabel")), QStringLiteral("Manual setup key (Quorvex Cloud)"));

        // What an authenticator app reads off the screen is the otpauth URI, exactly.
        QQuickItem* tile = h.item(QStringLiteral("qrTile"));
        QVERIFY(tile);
        // Read off a fresh frame each time, until the sheet has settled where it grew to.
        const auto readTile = [&] {
            const QRectF area = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
            const QImage shot = h.window->grabWindow();
            // The tile's area is in logical pixels and the grabbed image in device pixels, so both
            // position and size are scaled. At a ratio of 2, a 200 x 200 tile at (100, 150) is cut
            // out as 400 x 400 at (200, 300).
            const qreal dpr = shot.devicePixelRatio();
            return decodeQrCodes(shot.copy(QRectF(area.topLeft() * dpr, area.size() * dpr).toRect()));
        };
        // QTRY_COMPARE calls readTile() again on each try, which is what gives it a new frame. The
        // whole list is compared, so exactly one code may be found in the tile.
        QTRY_COMPARE(readTile(), QStringList{kOtpauth});

        QVERIFY(h.click(QStringLiteral("copySecretKey")));
        QCOMPARE(UiKit::clipboardText(), kTotpSecret);

        // A wrong code: the service's text in the red box, the set-up stays for the next code.
        f.service->on("POST", QStringLiteral("/api/auth/2fa/verify"),
                      Reply::json(400, Json{{"error", "That code has expired."}}));
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("111111")));
        QVERIFY(h.click(QStringLiteral("verify2faButton")));
        QTRY_COMPARE(h.text(QStringLiteral("twoFactorErrorText")), QStringLiteral("That code has expired."));
        QVERIFY(h.shown(QStringLiteral("twoFactorError")));
        QVERIFY(h.shown(QStringLiteral("setupBlock")));
        QCOMPARE(h.fieldText(QStringLiteral("setup2faCode")), QStringLiteral("111111"));

        // The right code: on, with the backup codes shown once and gone from the controller.
        f.service->on("POST", QStringLiteral("/api/auth/2fa/verify"),
                      Reply::json(Json{{"backup_codes", Json::array({"k3v9-2b7q", "m4x8-6c1r", 55512345})}}));
        // The field still holds 111111 from the refused try, so the next check also shows that
        // typing replaces the old text. Of the seven characters typed, the last 9 is dropped.
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("2870829")));
        QCOMPARE(h.fieldText(QStringLiteral("setup2faCode")), QStringLiteral("287082")); // at most six characters
        QVERIFY(h.click(QStringLiteral("verify2faButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("backupCodesBlock")));
        // The refused 111111 was posted to the same path, hence last().
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/verify")).last().json(),
                 (Json{{"code", "287082"}}));
        // The third code arrives as a JSON number, not a string, and still has to appear as a line
        // of its own.
        QCOMPARE(h.text(QStringLiteral("backupCodes")), QStringLiteral("k3v9-2b7q\nm4x8-6c1r\n55512345"));
        QCOMPARE(h.text(QStringLiteral("twoFactorNoticeText")),
                 QStringLiteral("Two-step login is on. Save these backup codes now, they are shown only once. "
                                "If you lose your phone, sign in with one of them."));
        QVERIFY(!h.shown(QStringLiteral("twoFactorError")));
        // The status answer still says off at this point, so ENABLED comes from the accepted code
        // and not from another status read.
        QCOMPARE(h.text(QStringLiteral("statusPillLabel")), QStringLiteral("ENABLED"));
        QVERIFY(h.shown(QStringLiteral("disableBlock")));
        QVERIFY(!h.shown(QStringLiteral("setupBlock")));
        // The sheet has taken the codes over and emptied the controller's list; otherwise the next
        // sheet would show them again.
        QVERIFY(f.controller->backupCodes().isEmpty());
        QVERIFY(f.controller->twoFactorEnabled());

        QVERIFY(h.click(QStringLiteral("copyBackupCodes")));
        QCOMPARE(UiKit::clipboardText(), QStringLiteral("k3v9-2b7q\nm4x8-6c1r\n55512345"));

        // Closed and opened again: the codes are gone.
        status(true);
        // No close() and no new sign-in here: showing again gives a new sheet over the same
        // controller.
        openSheet();
        QVERIFY(!h.shown(QStringLiteral("backupCodesBlock")));
        QVERIFY(!h.shown(QStringLiteral("twoFactorNotice")));
        QVERIFY(h.shown(QStringLiteral("disableBlock")));
    }

    void turnOnWithoutBackupCodes()
    {
        openSheet();
        startSetup();
        // An answer without backup_codes still counts as success; the notice is then only its
        // first sentence.
        f.service->on("POST", QStringLiteral("/api/auth/2fa/verify"), Reply::json(Json::object()));
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("287082")));
        QVERIFY(h.click(QStringLiteral("verify2faButton")));
        QTRY_COMPARE(h.text(QStringLiteral("twoFactorNoticeText")), QStringLiteral("Two-step login is on."));
        QVERIFY(!h.shown(QStringLiteral("backupCodesBlock")));
    }

    void cancelGoesBackToTheSetupButton()
    {
        openSheet();
        startSetup();
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("12")));
        QVERIFY(h.click(QStringLiteral("cancel2faSetup")));
        QTRY_VERIFY(h.shown(QStringLiteral("start2faSetup")));
        QVERIFY(!h.shown(QStringLiteral("setupBlock")));
        // Cancelling also drops the half-typed code, so a new set-up starts with an empty field.
        QCOMPARE(h.fieldText(QStringLiteral("setup2faCode")), QString());
    }

    // The codes of a turn-on whose sheet closed before the answer are not lost: the next
    // sheet shows them.
    void codesOfAClosedSheetAreShownByTheNext()
    {
        openSheet();
        startSetup();
        f.service->on("POST", QStringLiteral("/api/auth/2fa/verify"),
                      Reply::held(Reply::json(Json{{"backup_codes", Json::array({"r2d2-c3po"})}})));
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("287082")));
        QVERIFY(h.click(QStringLiteral("verify2faButton")));
        // Waits until the service holds the request; closing the sheet earlier could end the
        // test's scenario before anything was sent.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(h.text(QStringLiteral("verify2faButton")), QStringLiteral("Verifying..."));
        h.close();
        f.service->releaseHeld();
        QTRY_VERIFY(f.controller->twoFactorEnabled());
        // No sheet was left to take the codes, so the controller keeps them until the next one
        // opens.
        QCOMPARE(f.controller->backupCodes(), QStringList{QStringLiteral("r2d2-c3po")});

        status(true);
        openSheet();
        QCOMPARE(h.text(QStringLiteral("backupCodes")), QStringLiteral("r2d2-c3po"));
        QVERIFY(h.text(QStringLiteral("twoFactorNoticeText")).startsWith(QStringLiteral("Two-step login is on. Save")));
        // Handed over once: the second sheet shows the codes and the controller's list is empty
        // again.
        QVERIFY(f.controller->backupCodes().isEmpty());
    }

    // protect turns the biometric check on, passes is the answer it would give, prompts is how
    // often it must ask, and sent tells whether the disable request goes out. The first row has
    // passes false, so its turn-off can only succeed if the check is not consulted at all.
    void turnOff_data()
    {
        QTest::addColumn<bool>("protect");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no protection") << false << false << 0 << true;
        QTest::newRow("biometrics refuse") << true << false << 1 << false;
        QTest::newRow("biometrics accept") << true << true << 1 << true;
    }
    void turnOff()
    {
        QFETCH(bool, protect);
        QFETCH(bool, passes);
        QFETCH(int, prompts);
        QFETCH(bool, sent);
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), protect);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        // Runs the event loop until the start-up coroutine has finished, with the preference and
        // the zero splash time already set.
        QCoro::waitFor(f.controller->initialize());
        f.auth->passes = passes;
        // Set before signIn(), whose own status read would otherwise get the "off" answer from
        // init().
        status(true);
        f.signIn(makeJwt(3600));
        QTRY_VERIFY(f.controller->twoFactorEnabled()); // the sign-in's own status read
        f.service->on("POST", QStringLiteral("/api/auth/2fa/disable"), Reply::json(Json::object()));

        openSheet();
        QCOMPARE(h.text(QStringLiteral("statusPillLabel")), QStringLiteral("ENABLED"));
        QVERIFY(!h.shown(QStringLiteral("start2faSetup")));
        QVERIFY(h.type(QStringLiteral("disable2faCode"), QStringLiteral("654321")));
        QVERIFY(h.click(QStringLiteral("disable2faButton")));
        if (sent) {
            QTRY_COMPARE(h.text(QStringLiteral("twoFactorNoticeText")),
                         QStringLiteral("Two-Factor Authentication has been disabled."));
            QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/disable")).size(), 1);
            // The canned status still says enabled, so OFF follows from the accepted disable
            // request, not from a new read.
            QCOMPARE(h.text(QStringLiteral("statusPillLabel")), QStringLiteral("OFF"));
            QCOMPARE(h.fieldText(QStringLiteral("disable2faCode")), QString());
            QVERIFY(h.shown(QStringLiteral("start2faSetup")));
        } else {
            // Waits for the prompt first: without it, the checks below could pass simply because
            // the click had not been handled yet.
            QTRY_COMPARE(f.auth->reasons.size(), prompts);
            // Refused: nothing sent before a later round trip, nothing shown after it.
            QVERIFY(f.roundTrip());
            QVERIFY(h.laidOut());
            QVERIFY(f.service->requestsTo("POST", QStringLiteral("/api/auth/2fa/disable")).isEmpty());
            QCOMPARE(h.text(QStringLiteral("statusPillLabel")), QStringLiteral("ENABLED"));
            QVERIFY(!h.shown(QStringLiteral("twoFactorError")));
            QVERIFY(!h.shown(QStringLiteral("twoFactorNotice")));
            // A refused check is not treated as an error, and the typed code stays for another
            // try.
            QCOMPARE(h.fieldText(QStringLiteral("disable2faCode")), QStringLiteral("654321"));
        }
        // Repeated for both outcomes; in the refusing row it also catches a second prompt that
        // came after the first wait.
        QCOMPARE(f.auth->reasons.size(), prompts);
        // With no prompt the list is empty and has no first entry to read.
        if (prompts)
            QCOMPARE(f.auth->reasons[0], QStringLiteral("Confirm disabling Two-Factor Authentication"));
    }

    // A failed turn-off after a turn-on on the same sheet shows both boxes.
    void failedTurnOffKeepsTheNotice()
    {
        openSheet();
        startSetup();
        f.service->on("POST", QStringLiteral("/api/auth/2fa/verify"), Reply::json(Json::object()));
        QVERIFY(h.type(QStringLiteral("setup2faCode"), QStringLiteral("287082")));
        QVERIFY(h.click(QStringLiteral("verify2faButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("disableBlock")));
        // Two digits are too few, and the expected text asks for the full code; no disable answer
        // is set in this test.
        QVERIFY(h.type(QStringLiteral("disable2faCode"), QStringLiteral("12")));
        QVERIFY(h.click(QStringLiteral("disable2faButton")));
        QTRY_COMPARE(h.text(QStringLiteral("twoFactorErrorText")), QStringLiteral("Enter your current 6-digit code."));
        QCOMPARE(h.text(QStringLiteral("twoFactorNoticeText")), QStringLiteral("Two-step login is on."));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
QUORVEX_TEST_MAIN(TestTwoFactorSheet)
#include "tst_two_factor_sheet.moc"
