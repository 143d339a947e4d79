// The signed-in devices sheet and the change-password sheet over the real controller and
// the fake service: what each press sends, what the rows and boxes show, and the
// sensitive-action check before each step that signs something out.

#include "screens/settings/active_devices_sheet_state.h"
#include "screens/settings/settings_harness.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// Notices go to the window's list, as the page would show them.
const QByteArray kNotices = "property var notices: []\n";
// Goes inside the Window that SettingsHarness::show() writes, where `w` is the window's id; that
// is how w.controller and w.notices resolve. The sheet opens itself once made. Each notice is
// added with concat() and assigned back, because a push() into the array would not signal that the
// property changed.
const QByteArray kDevices = kNotices
    + "ActiveDevicesSheet { controller: w.controller; Component.onCompleted: open()\n"
      "  onNoticeRequested: function (t) { w.notices = w.notices.concat([t]); } }";
// The same wrapping for the password sheet, so h.notices() reads both sheets' notices alike.
const QByteArray kPassword = kNotices
    + "ChangePasswordSheet { controller: w.controller; Component.onCompleted: open()\n"
      "  onNoticeRequested: function (t) { w.notices = w.notices.concat([t]); } }";

// One entry as the service lists it. `current` marks the device in use, whose row offers no
// revoke.
Json session(const char* id, const char* platform, const char* device, bool current = false)
{
    return Json{{"id", id}, {"platform", platform}, {"device", device}, {"is_current", current}};
}

// Three devices with s1 as the current one. The platforms matter beyond the icon: they appear in
// the notice ("Revoked iOS session") and in the reason given to the check ("Revoke Quorvex session
// on Windows").
Json sessionList()
{
    return Json{{"sessions", Json::array({session("s1", "Linux", "Quorvex Desktop · Berlin office", true),
                                          session("s2", "iOS", "Sam's iPhone 15"),
                                          session("s3", "Windows", "Front desk PC")})}};
}

} // namespace

// Each test signs in, scripts the service's replies and then shows one sheet through the harness,
// because the devices sheet reads its list as soon as it opens. Presses go through the controls,
// and results are read from three places: the rows or boxes, the window's notices, and the
// requests the service counted. Held replies keep a request under way long enough to look at the
// sheet while it waits.
class TestSecuritySheets : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Lives as long as the test object, but its window is made anew by each show() and closed in
    // cleanup().
    SettingsHarness h;

    // Gives null once the row is gone, which is how the tests see that a session was removed.
    QQuickItem* row(const QString& id) const { return h.item(QStringLiteral("session_") + id); }
    // The button has the same objectName in each row, so it is looked up inside its own row; a
    // search of the whole window would give the first one.
    QQuickItem* revokeButton(const QString& id) const
    {
        return SettingsHarness::within(row(id), QStringLiteral("revokeSession"));
    }
    // Looked up afresh on each call, as the state belongs to the window now open. It can be null
    // while the sheet is being made, so showDevices() checks it before asking about loading().
    ActiveDevicesSheetState* devices() const { return h.window->findChild<ActiveDevicesSheetState*>(); }
    // Tells a row dropped on the spot, where the count stays at 1, from a list read again, where
    // it grows.
    int sessionReads() const { return f.service->countOf("GET", QStringLiteral("/api/auth/sessions")); }

    // Script the sessions reply before calling this. It waits for the load to end, whether it
    // succeeded or failed, and then for the layout, since rows cannot be found or clicked before
    // they are placed.
    void showDevices()
    {
        QVERIFY(h.show(f.controller, kDevices));
        QTRY_VERIFY(devices() && !devices()->loading());
        // The rows are made and placed when the list lays out, after the load.
        QVERIFY(h.laidOut());
    }

    // Turns on the check for sensitive actions and sets whether the fake one passes. The
    // preference is stored before initialize(), which is run to its end here, with no minimum
    // splash time to sit through.
    void protect(bool passes)
    {
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), true);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        f.auth->passes = passes;
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup()
    {
        // The window's QML holds the controller, so it goes before the fixture is torn down.
        h.close();
        f.tearDown();
    }

    // One revoke that works and one that is refused, in the same open sheet, so the second also
    // shows that the first left the list usable.
    void devicesListAndRevokeOne()
    {
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(sessionList()));
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s2"), Reply::json(Json::object()));
        showDevices();
        QVERIFY(row(QStringLiteral("s1")) && row(QStringLiteral("s2")) && row(QStringLiteral("s3")));
        QVERIFY(!h.shown(QStringLiteral("sessionsEmpty")));
        // This device: the pill, and nothing to revoke.
        QVERIFY(SettingsHarness::within(row(QStringLiteral("s1")), QStringLiteral("thisDevicePill"))->isVisible());
        // The current device's row has the button too, only hidden, so this asks about visibility
        // and not whether the item exists.
        QVERIFY(!revokeButton(QStringLiteral("s1"))->isVisible());
        QVERIFY(!SettingsHarness::within(row(QStringLiteral("s2")), QStringLiteral("thisDevicePill"))->isVisible());
        // The icon follows the platform: iOS gives the smartphone.
        QCOMPARE(SettingsHarness::within(row(QStringLiteral("s2")), QStringLiteral("sessionIcon"))->property("name"),
                 QVariant(QStringLiteral("smartphone")));
        QCOMPARE(SettingsHarness::within(row(QStringLiteral("s3")), QStringLiteral("sessionDevice"))->property("text"),
                 QVariant(QStringLiteral("Front desk PC")));

        QVERIFY(h.click(revokeButton(QStringLiteral("s2"))));
        // The row leaves only after the DELETE is answered, so this polls; the lookup turns null
        // when it has gone.
        QTRY_VERIFY(!row(QStringLiteral("s2")));
        QCOMPARE(h.notices(), QStringList{QStringLiteral("Revoked iOS session")});
        QCOMPARE(sessionReads(), 1); // removed here, not read again
        QCOMPARE(f.service->requestsTo("DELETE", QStringLiteral("/api/auth/sessions/s2")).size(), 1);
        QVERIFY(row(QStringLiteral("s3")));

        // A refusal keeps the row and says why.
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s3"), Reply::json(404, Json::object()));
        QVERIFY(h.click(revokeButton(QStringLiteral("s3"))));
        // The first notice is still in the list, so the refusal makes it two and is the last of
        // them.
        QTRY_COMPARE(h.notices().size(), 2);
        QCOMPARE(h.notices().last(), QStringLiteral("Could not revoke device."));
        QVERIFY(row(QStringLiteral("s3")));
        // The button comes back after a refusal, so the revoke can be tried again.
        QVERIFY(revokeButton(QStringLiteral("s3"))->isEnabled());
    }

    // Two revokes at once: each row stays disabled until its own answer, whichever comes first.
    void concurrentRevokesKeepTheirOwnRows()
    {
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(sessionList()));
        // Held replies stay back until releaseHeld(), so both revokes are sure to be under way
        // together.
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s2"), Reply::held(Reply::json(Json::object())));
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s3"), Reply::held(Reply::json(Json::object())));
        showDevices();
        QVERIFY(h.click(revokeButton(QStringLiteral("s2"))));
        // Waits until the first request has reached the service before pressing the second, so
        // neither press depends on timing.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(h.click(revokeButton(QStringLiteral("s3"))));
        QTRY_COMPARE(f.service->heldCount(), 2);
        for (const char* id : {"s2", "s3"}) {
            // Both rows are checked after the second press: starting s3 must not give s2 its
            // button back.
            QCOMPARE(revokeButton(QString::fromLatin1(id))->property("text"), QVariant(QStringLiteral("...")));
            QVERIFY(!revokeButton(QString::fromLatin1(id))->isEnabled());
        }
        // Pressing a row whose revoke runs sends nothing more.
        QVERIFY(!h.click(revokeButton(QStringLiteral("s2"))));

        // The later one answers first: the earlier row is still waiting.
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s3"), Reply::json(Json::object()));
        // Called on the state directly because click() gives up on a disabled button. This tests
        // the state's own guard against a second run for the same id.
        devices()->revokeOne(QStringLiteral("s3"), QStringLiteral("Windows")); // already running: ignored
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/auth/sessions/s3")), 1);
        // Lets go of both held answers. Up to here neither revoke had finished, and now each has
        // to remove its own row.
        f.service->releaseHeld();
        QTRY_VERIFY(!row(QStringLiteral("s2")) && !row(QStringLiteral("s3")));
        // No id may stay behind as running once its answer is in.
        QVERIFY(devices()->revokingIds().isEmpty());
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/auth/sessions/s2")), 1);
    }

    // The wording depends on status and body together. A 200 with a message shows that message, a
    // 200 with an empty body shows the sheet's own success text, and a 200 whose body is not JSON
    // counts as the service not being reached.
    void revokeOthersShowsTheTextAndReloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("done") << 200 << QByteArray("{\"message\":\"Signed out 2 devices.\"}") << "Signed out 2 devices.";
        QTest::newRow("done, no text") << 200 << QByteArray() << "Signed out all other devices.";
        QTest::newRow("refused") << 500 << QByteArray() << "Could not sign out other devices.";
        QTest::newRow("unreachable") << 200 << QByteArray("<html/>") << "Unable to sign out other devices right now.";
    }
    // The list is read again after every outcome, refusals included, so these checks are the same
    // for all four rows of data.
    void revokeOthersShowsTheTextAndReloads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        // The refresh token is given by name because the request must carry it, as the last check
        // confirms.
        f.signIn(makeJwt(3600), QStringLiteral("refresh-77"));
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(sessionList()));
        // Held, so that the busy label and the disabled button can be seen before the answer.
        f.service->on("POST", QStringLiteral("/api/auth/sessions/revoke-others"),
                      Reply::held(Reply::text(status, body, "application/json")));
        showDevices();
        QVERIFY(h.click(QStringLiteral("revokeOtherSessions")));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(h.text(QStringLiteral("revokeOtherSessions")), QStringLiteral("Signing out other devices..."));
        QVERIFY(!h.enabled(QStringLiteral("revokeOtherSessions")));
        QVERIFY(revokeButton(QStringLiteral("s2"))->isEnabled()); // the rows stay usable
        // Scripted while the POST is still held, so the reload that follows the answer finds only
        // s1. That is why s2 disappears even in the refused cases.
        f.service->on("GET", QStringLiteral("/api/auth/sessions"),
                      Reply::json(Json{{"sessions", Json::array({session("s1", "Linux", "Quorvex Desktop", true)})}}));
        f.service->releaseHeld();
        QTRY_COMPARE(h.notices(), QStringList{notice});
        // One read for opening and one for the reload.
        QTRY_COMPARE(sessionReads(), 2);
        QTRY_VERIFY(!row(QStringLiteral("s2")));
        QCOMPARE(h.text(QStringLiteral("revokeOtherSessions")), QStringLiteral("Sign out all other devices"));
        // The extra parentheses keep the macro from splitting the braces at their comma.
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/sessions/revoke-others"))[0].json(),
                 (Json{{"current_refresh_token", "refresh-77"}}));
    }

    // A read that failed says so with a retry; an empty list says there is nothing else.
    void readFailureOffersARetry()
    {
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(503, Json{{"error", "down"}}));
        showDevices();
        // A failed read must not pass for an empty list, so the error is shown and the empty text
        // is not. Signing out the others is still offered, as it does not need the list.
        QVERIFY(h.shown(QStringLiteral("sessionsLoadError")));
        QVERIFY(!h.shown(QStringLiteral("sessionsEmpty")));
        QVERIFY(h.shown(QStringLiteral("revokeOtherSessions")));

        // The retry gets a good reply with no sessions, which swaps the error for the empty text.
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(Json{{"sessions", Json::array()}}));
        QVERIFY(h.click(QStringLiteral("sessionsRetry")));
        QTRY_VERIFY(h.shown(QStringLiteral("sessionsEmpty")));
        QVERIFY(!h.shown(QStringLiteral("sessionsLoadError")));

        // Refresh is a separate control from the retry and works from the empty state as well.
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(sessionList()));
        QVERIFY(h.click(QStringLiteral("refreshSessions")));
        QTRY_VERIFY(row(QStringLiteral("s3")));
        QVERIFY(!h.shown(QStringLiteral("sessionsEmpty")));
        // Three reads: the 503, the empty list and the full one, so each press read just once.
        QCOMPARE(sessionReads(), 3);
    }

    // The same presses with the check failing and passing; only its answer differs.
    void revokingWaitsForTheCheck_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::newRow("refused") << false;
        QTest::newRow("passed") << true;
    }
    // Both kinds of revoke ask the check first, and a request may leave only after it passes.
    void revokingWaitsForTheCheck()
    {
        QFETCH(bool, passes);
        protect(passes);
        f.signIn(makeJwt(3600));
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(sessionList()));
        f.service->on("DELETE", QStringLiteral("/api/auth/sessions/s3"), Reply::json(Json::object()));
        f.service->on("POST", QStringLiteral("/api/auth/sessions/revoke-others"), Reply::json(Json::object()));
        showDevices();
        QVERIFY(h.click(revokeButton(QStringLiteral("s3"))));
        QVERIFY(h.click(QStringLiteral("revokeOtherSessions")));
        // Waits until both checks were asked, in the order pressed. Each reason says what is about
        // to happen, the first with the platform of s3.
        QTRY_COMPARE(f.auth->reasons,
                     (QStringList{QStringLiteral("Revoke Quorvex session on Windows"), QStringLiteral("Sign out all other devices")}));
        if (passes) {
            // One notice for each revoke, so two mean that both answers are in before the requests
            // are counted.
            QTRY_COMPARE(h.notices().size(), 2);
        } else {
            // Refused: nothing sent before a later round trip, nothing shown after it.
            QVERIFY(f.roundTrip());
            QVERIFY(h.laidOut());
            QVERIFY(h.notices().isEmpty());
            QVERIFY(row(QStringLiteral("s3")));
        }
        // Once each when the check passed and not at all when it refused.
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/auth/sessions/s3")), passes ? 1 : 0);
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/sessions/revoke-others")), passes ? 1 : 0);
    }

    // The four flags are, in order: ten characters or more, a letter, a digit, and both fields
    // alike. "abcdefgh1" has nine characters, so only the first is false; "abcdefghij" has ten but
    // no digit, so only the third is. Two empty fields are equal and still do not count as a
    // match.
    void passwordRulesFollowTheTyping_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QList<bool>>("met");
        QTest::newRow("empty") << "" << "" << QList<bool>{false, false, false, false};
        QTest::newRow("ten letters") << "abcdefghij" << "abcdefghij" << QList<bool>{true, true, false, true};
        QTest::newRow("nine characters") << "abcdefgh1" << "abcdefgh1" << QList<bool>{false, true, true, true};
        QTest::newRow("no match") << "abcdefgh12" << "abcdefgh13" << QList<bool>{true, true, true, false};
        QTest::newRow("all met") << "Harbour-1987" << "Harbour-1987" << QList<bool>{true, true, true, true};
    }
    // The rule marks are read after typing and before the press, so they come from the text alone.
    // The press then has to agree with them: it sends only when all four are met.
    void passwordRulesFollowTheTyping()
    {
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QList<bool>, met);
        f.signIn(makeJwt(3600));
        f.service->on("POST", QStringLiteral("/api/auth/change-password"), Reply::json(Json::object()));
        QVERIFY(h.show(f.controller, kPassword));
        QVERIFY(h.type(QStringLiteral("currentPassword"), QStringLiteral("old-pass-2020")));
        QVERIFY(h.type(QStringLiteral("newPassword"), next));
        QVERIFY(h.type(QStringLiteral("confirmPassword"), confirmation));
        // The marks are named passwordRule0 to passwordRule3, in the order of the flags in the
        // data.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(h.item(QStringLiteral("passwordRule%1").arg(i))->property("met").toBool(), met[i]);
        // The button can be pressed even with rules unmet; the refusal then comes as a message in
        // the sheet.
        QVERIFY(h.click(QStringLiteral("savePassword")));
        const bool allMet = !met.contains(false);
        if (allMet) {
            QTRY_COMPARE(h.notices(),
                         QStringList{QStringLiteral("Password updated! All other older sessions have been signed out.")});
            // The confirmation is compared in the sheet and is not sent; the body holds just these
            // two fields.
            QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/change-password"))[0].json(),
                     (Json{{"current_password", "old-pass-2020"}, {"new_password", next.toStdString()}}));
            QTRY_VERIFY(!h.shown(QStringLiteral("savePassword"))); // the sheet closed
        } else {
            // The error is awaited first, so by the time the count is read the press has been
            // dealt with, and it must have sent nothing.
            QTRY_COMPARE(h.text(QStringLiteral("passwordErrorText")),
                         QStringLiteral("Use 10+ characters with letters and numbers, and match both fields."));
            QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/change-password")), 0);
        }
    }

    // The service's reason is shown as it stands when there is one, and the sheet's own text when
    // the refusal has no body. A 200 that is not JSON is no success: it reads as the service being
    // out of reach.
    void passwordRefusalsShowInTheBox_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong current password") << 400 << QByteArray("{\"error\":\"Current password is incorrect.\"}")
                                                << "Current password is incorrect.";
        QTest::newRow("refused without a reason") << 422 << QByteArray() << "Could not update password.";
        QTest::newRow("unreachable") << 200 << QByteArray("<html/>") << "Unable to reach password service right now.";
    }
    // The passwords here meet all four rules, so the request does go out and the error can only
    // come from the reply.
    void passwordRefusalsShowInTheBox()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        f.signIn(makeJwt(3600));
        // Every body is labelled as JSON, even the HTML one, so in that case it is the content
        // that gives it away.
        f.service->on("POST", QStringLiteral("/api/auth/change-password"), Reply::text(status, body, "application/json"));
        QVERIFY(h.show(f.controller, kPassword));
        QVERIFY(h.type(QStringLiteral("currentPassword"), QStringLiteral("old-pass-2020")));
        QVERIFY(h.type(QStringLiteral("newPassword"), QStringLiteral("Harbour-1987")));
        QVERIFY(h.type(QStringLiteral("confirmPassword"), QStringLiteral("Harbour-1987")));
        QVERIFY(h.click(QStringLiteral("savePassword")));
        QTRY_COMPARE(h.text(QStringLiteral("passwordErrorText")), error);
        // After a refusal the sheet is ready for another try: the button works again, the typed
        // text is still there, and no notice claims success.
        QVERIFY(h.enabled(QStringLiteral("savePassword")));
        QCOMPARE(h.fieldText(QStringLiteral("newPassword")), QStringLiteral("Harbour-1987"));
        QVERIFY(h.notices().isEmpty());

        // The eye shows and hides all three.
        QCOMPARE(h.item(QStringLiteral("currentPasswordInput"))->property("echoMode").toInt(), 2); // Password
        // One press serves all three boxes, so each of them has to read Normal after it.
        QVERIFY(h.click(QStringLiteral("togglePasswords")));
        for (const char* field : {"currentPasswordInput", "newPasswordInput", "confirmPasswordInput"})
            QCOMPARE(h.item(QString::fromLatin1(field))->property("echoMode").toInt(), 0); // Normal
    }
};

// As the Q_OBJECT class is declared in this .cpp, its moc output is included last, once the class
// is complete.
QUORVEX_TEST_MAIN(TestSecuritySheets)
#include "tst_security_sheets.moc"
