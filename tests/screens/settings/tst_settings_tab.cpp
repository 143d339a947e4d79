// The Me tab over the real controller and the fake service: the rows each role sees,
// the profile card, shortcuts waiting for their screens, the security and appearance
// settings, sign-out and account deletion with their confirmations.

#include "config/app_config.h"
#include "controller/billing_area.h"
#include "screens/settings/settings_harness.h"
#include "screens/settings/settings_tab_state.h"
#include "screens/settings/two_factor_sheet_state.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// The tab as the shell places it, in its page: "My activity" is offered to users who are
// not administrators, forwarding always; the sheets it asks for open as in the workspace.
QByteArray tab(bool activity)
{
    // The counters sit on the root object, which the functions reach as w. A row's click runs its
    // action, the counter goes up, and the test reads it as a property of the window. One flag
    // decides both sides: offering the activity row means isAdmin is false.
    return QByteArray("property int activityOpened: 0\nproperty int forwardingOpened: 0\n"
                      "WorkspacePage { anchors.fill: parent; controller: w.controller; tab: 7; isAdmin: ")
        + (activity ? "false" : "true")
        + "\n  actions: ({ openForwarding: function () { w.forwardingOpened++; },\n"
          "              openActivity: function () { w.activityOpened++; } }) }";
}

// Builds an answer for /api/plan/current that always has a maximum; answers that lack a key are
// written out as text in packageCard_data.
Json planAnswer(int used, int max, bool canChange)
{
    return Json{{"plan", Json{{"name", "Business 10"}}},
                {"usage", Json{{"extensions", used}, {"max_extensions", max}}},
                {"can_change", canChange}};
}

} // namespace

// Drives the settings page as a user would, against a fake service. A test first sets the
// service's answers, the stored preferences and the user, then shows the page, clicks or types by
// object name, and compares what the page, the controller and the service's request log say. Each
// data row starts from a fresh fixture through init and cleanup. Results that arrive through the
// event loop are waited for with the QTRY macros; plain checks are for what must already hold.
class TestSettingsTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // Declared after the fixture, so it is destroyed before it: the window uses the fixture's
    // controller.
    SettingsHarness h;

    // Looks the state object up in the window on each call, so it has a result only once the page
    // is shown.
    SettingsTabState* form() const { return h.window->findChild<SettingsTabState*>(); }

    // Only the role and the name vary. The address stays the same for all tests, and rowsByRole
    // expects it in the footer.
    void signInAs(const QString& role, const QString& name = QStringLiteral("Sam Agent"))
    {
        Json user = sampleUser(QStringLiteral("sam@northwind.test"), role);
        user["name"] = name.toStdString();
        f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), true, user);
    }

    // Call this before signInAs. The preference is stored before initialize() so that the start-up
    // finds it, and the splash minimum is set to zero so that the start-up does not sit out its
    // usual delay. The argument decides how the fake check answers when a row asks for it later.
    void protect(bool passes)
    {
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_sensitive"), true);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        f.auth->passes = passes;
    }

    // Clicks the group only while its rows are hidden, so it can be called in either state. A
    // failed check returns from this helper alone; the lines after the call in the test still run.
    void openSecurity()
    {
        if (!h.shown(QStringLiteral("twoFactorRow")))
            QVERIFY(h.click(QStringLiteral("securityGroupRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("twoFactorRow")));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        // A standing answer for tests that do not care about the plan. Setting another answer for
        // the same path later replaces it, as packageCard does.
        f.service->on("GET", QStringLiteral("/api/plan/current"), Reply::json(planAnswer(9, 10, true)));
    }
    void cleanup()
    {
        // The window goes first, because its page is bound to the controller that the fixture then
        // takes down. Qt Test calls this after a failed test too.
        h.close();
        f.tearDown();
    }

    // The label and the administrator flag are separate columns because they do not follow from
    // each other: "supervisor" and "reseller_admin" both read "Agent", but only the second gets
    // the administrator's page.
    void rowsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("admin");
        QTest::newRow("agent") << "agent" << "Agent" << false;
        QTest::newRow("supervisor") << "supervisor" << "Agent" << false;
        QTest::newRow("company admin") << "tenant_admin" << "Admin" << true;
        QTest::newRow("super admin") << "super_admin" << "Super admin" << true;
        // Labelled as an agent, yet an administrator.
        QTest::newRow("reseller admin") << "reseller_admin" << "Agent" << true;
    }
    void rowsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(bool, admin);
        signInAs(role);
        // The plan is waited for before the page is made, so a missing package card cannot be put
        // down to an answer still on its way.
        QCoro::waitFor(f.controller->billing()->fetchPlanUsage());
        QVERIFY(h.show(f.controller, tab(!admin)));
        QCOMPARE(h.text(QStringLiteral("profileRole")), label + QStringLiteral(" · Northwind"));
        QCOMPARE(h.shown(QStringLiteral("activityRow")), !admin);
        QCOMPARE(h.shown(QStringLiteral("webAppRow")), !admin);
        QCOMPARE(h.shown(QStringLiteral("aiHandoffsRow")), !admin);
        QCOMPARE(h.shown(QStringLiteral("packageCard")), admin);
        // These rows do not depend on the role. QVERIFY2 prints the name of the row, since the
        // line of the loop alone would not tell which one failed.
        for (const char* always : {"dndRow", "forwardingRow", "shortcutsHeading", "teamChatRow", "messagesRow", "recordingsRow",
                                   "phoneSettingsRow", "securityGroupRow", "appearanceGroupRow", "supportRow",
                                   "privacyRow", "termsRow", "signOutButton", "deleteAccountButton"})
            QVERIFY2(h.shown(QString::fromLatin1(always)), always);
        QCOMPARE(h.text(QStringLiteral("settingsFooter")),
                 QStringLiteral("Signed in as sam@northwind.test\nQuorvex ") + AppConfig::appVersion());
        // Administrators have no activity row to click, so its action is tried for the others
        // only.
        if (!admin) {
            QVERIFY(h.click(QStringLiteral("activityRow")));
            QTRY_COMPARE(h.window->property("activityOpened").toInt(), 1);
        }
        QVERIFY(h.click(QStringLiteral("forwardingRow")));
        QTRY_COMPARE(h.window->property("forwardingOpened").toInt(), 1);
    }

    // The switch saves the own do-not-disturb at once and shows what the service kept.
    void doNotDisturbSwitchSavesTheOwnFeature()
    {
        f.service->on("GET", QStringLiteral("/api/extensions"),
                      Reply::json(Json::array({Json{{"id", "ext_1002"}, {"extension_number", "1002"}, {"dnd_enabled", false}}})));
        const QString features = QStringLiteral("/api/extensions/ext_1002/features");
        // An empty object is enough of an answer for the save to count as done.
        f.service->on("PUT", features, Reply::json(Json::object()));
        signInAs(QStringLiteral("agent"));
        // The path of the PUT is built from the extension's id, ext_1002, and not from its number,
        // so the reads that bring the extension must be over before the switch is used.
        f.settleRefreshReads();
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(!form()->dndEnabled());
        QVERIFY(h.click(QStringLiteral("dndRow")));
        QTRY_COMPARE(f.service->countOf("PUT", features), 1);
        QVERIFY(f.service->requestsTo("PUT", features)[0].body.contains("\"dnd_enabled\":true"));
        QTRY_VERIFY(form()->dndEnabled());
        QCOMPARE(form()->dndSubtitle(), QStringLiteral("Callers go to voicemail"));
    }

    // "Phone settings" opens the softphone settings on its Accounts tab; closed, it is gone.
    void phoneSettingsOpensTheSoftphoneSheet()
    {
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(h.click(QStringLiteral("phoneSettingsRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("softphoneSheetTitle")));
        QTRY_VERIFY(h.shown(QStringLiteral("softphoneAccountsTab")));
        QVERIFY(h.click(QStringLiteral("softphoneSheetClose")));
        // Asks for no item at all instead of a hidden one: closing has to take the sheet out of
        // the window.
        QTRY_VERIFY(!h.item(QStringLiteral("softphoneSheetTitle")));
    }

    // "Staff chat" counts the unread messages and opens the staff chat; closed, it is gone.
    void staffChatRowOpensTheChat()
    {
        // All three answers are in place before the sign-in, so no early read can miss them. The
        // empty lists of rooms and people lead to the two empty-state texts checked below.
        f.service->on("GET", QStringLiteral("/api/team/unread"), Reply::json(Json{{"unread_total", 4}}));
        f.service->on("GET", QStringLiteral("/api/team/rooms"), Reply::json(Json{{"rooms", Json::array()}}));
        f.service->on("GET", QStringLiteral("/api/team/people"), Reply::json(Json{{"people", Json::array()}}));
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(h.shown(QStringLiteral("teamChatRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRowCount")));
        QVERIFY(h.click(QStringLiteral("teamChatRow")));
        QTRY_VERIFY(h.window->findChild<QObject*>(QStringLiteral("teamChatSheet")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatNoRooms")));
        // At least one read is asked for, not exactly one, because the list may be read again
        // while the chat is open.
        QVERIFY(f.service->countOf("GET", QStringLiteral("/api/team/rooms")) >= 1);
        QVERIFY(h.click(QStringLiteral("teamChatNewChat")));
        QTRY_COMPARE(h.text(QStringLiteral("teamChatPickerEmpty")), QStringLiteral("No other people in your company yet."));
        // One Escape, pressed while the list of people is up, has to take away the whole chat.
        pressKey(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h.window->findChild<QObject*>(QStringLiteral("teamChatSheet")));
    }

    // Registered or not comes from the SIP area; here the phone is not connected.
    void profileAndPhone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("phone");
        QTest::newRow("leading blanks, small first letter") << "  amira  Haddad" << "1002" << "A" << "Ext 1002 · Offline";
        QTest::newRow("no extension") << "Sam Agent" << "" << "S" << "No extension";
    }
    void profileAndPhone()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, letter);
        QFETCH(QString, phone);
        signInAs(QStringLiteral("agent"), name);
        // An empty extension is the "No extension" case; the user record is the same apart from
        // the name.
        f.controller->setRegisteredExtension(extension);
        QVERIFY(h.show(f.controller, tab(true)));
        // A precondition for the rest of the test: the offline text, the warning colour and the
        // reconnect row all depend on the phone not being registered.
        QVERIFY(f.controller->sipStatus() != SipRegStatus::registered);
        QTRY_COMPARE(h.text(QStringLiteral("profilePhoneText")), phone);
        // The letter skips the leading blanks, while the name shown next keeps them.
        QCOMPARE(h.text(QStringLiteral("profileAvatarLetter")), letter);
        QCOMPARE(h.text(QStringLiteral("profileName")), f.controller->user()->name); // as the record keeps it
        QCOMPARE(h.item(QStringLiteral("profilePhoneDot"))->property("color").value<QColor>(), StatusTone::warning());
        QVERIFY(h.shown(QStringLiteral("reconnectRow")));
        // The SIP area's cause (here: no credentials from the fake service), or the default sentence.
        QCOMPARE(h.item(QStringLiteral("reconnectRow"))->property("subtitle").toString(),
                 f.controller->sipStatusCause().value_or(QStringLiteral("Your extension is not connected")));
        // Taken before the click, since opening the page has already caused reads. The two counts
        // are added up, so a new read of either path proves the refresh: with 3 reads before, any
        // sum from 4 on passes.
        const int reads = f.service->countOf("GET", QStringLiteral("/api/plan/current"))
            + f.service->countOf("GET", QStringLiteral("/api/team/unread"));
        QVERIFY(h.click(QStringLiteral("reconnectRow"))); // the full refresh
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/team/unread"))
                        + f.service->countOf("GET", QStringLiteral("/api/plan/current")) > reads);
    }

    // The answers are raw text so that keys can be left out. Without can_change the manage button
    // is hidden, and without max_extensions there is no bar and the line is a bare count. With a
    // maximum of 10, 9 used is near the limit and 8 is not.
    void packageCard_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("manage");
        QTest::newRow("near the limit")
            << QByteArray(R"({"plan":{"name":"Business 10"},"usage":{"extensions":9,"max_extensions":10},"can_change":true})")
            << "9 of 10 extensions used. Upgrade to add more people." << true << true;
        QTest::newRow("room left")
            << QByteArray(R"({"plan":{"name":"Business 10"},"usage":{"extensions":8,"max_extensions":10}})")
            << "8 of 10 extensions used" << true << false;
        QTest::newRow("no maximum") << QByteArray(R"({"plan":{"name":"Unlimited"},"usage":{"extensions":42}})")
                                    << "42 extensions" << false << false;
    }
    void packageCard()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(bool, bar);
        QFETCH(bool, manage);
        signInAs(QStringLiteral("tenant_admin"));
        // Takes the place of the answer from init; the fetch below then brings it in before the
        // page is made.
        f.service->on("GET", QStringLiteral("/api/plan/current"), Reply::text(200, answer, "application/json"));
        QCoro::waitFor(f.controller->billing()->fetchPlanUsage());
        QVERIFY(h.show(f.controller, tab(false)));
        QTRY_COMPARE(h.text(QStringLiteral("packageLine")), line);
        QCOMPARE(h.shown(QStringLiteral("packageBar")), bar);
        QCOMPARE(h.shown(QStringLiteral("packageManage")), manage);
        // Only the line for the near limit has the word "Upgrade", so the expected colour follows
        // from the expected text. Comparing two truth values also proves that the other rows are
        // not in the critical colour, without naming the one they use.
        const bool critical = line.contains(QLatin1String("Upgrade"));
        QCOMPARE(h.item(QStringLiteral("packageIcon"))->property("color").value<QColor>() == StatusTone::critical(), critical);
        // The row without a maximum shows no bar, so there is no fill to compare.
        if (bar)
            QCOMPARE(h.item(QStringLiteral("packageBarFill"))->property("color").value<QColor>() == StatusTone::critical(),
                     critical);
    }

    void securityAndAppearanceSettings()
    {
        signInAs(QStringLiteral("agent"));
        // Ten is none of the four choices offered below, so no chip stands for the stored value.
        Preferences::store().setValue(QStringLiteral("quorvex_auto_lock_minutes"), 10);
        // A device with a fingerprint sensor, as the start-up finds it.
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(!h.shown(QStringLiteral("twoFactorRow"))); // closed when the page is made
        openSecurity();
        QCOMPARE(h.item(QStringLiteral("appLockRow"))->property("subtitle").toString(), QStringLiteral("Unlock with Touch ID"));
        QCOMPARE(h.item(QStringLiteral("twoFactorRow"))->property("subtitle").toString(),
                 QStringLiteral("Add a code from an authenticator app"));

        // Zero is a choice like the others and must be kept as such, not taken for a missing
        // value.
        for (const int minutes : {0, 1, 5, 15}) {
            QVERIFY(h.click(QStringLiteral("autoLock_%1").arg(minutes)));
            QTRY_COMPARE(f.controller->autoLockMinutes(), minutes);
            // Checked without a wait: once the controller has the new value, the chip must already
            // follow it.
            QVERIFY(h.item(QStringLiteral("autoLock_%1").arg(minutes))->property("checked").toBool());
        }

        // App lock without a sensor: the reason as a notice, the switch unchanged.
        f.auth->supported = false;
        f.auth->canCheck = false;
        // The row still goes by the earlier finding that a sensor is there, so it takes the click.
        // Only this attempt learns that the sensor is gone, and the rows change afterwards.
        QVERIFY(h.click(QStringLiteral("appLockRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("floatingNoticeText")));
        QCOMPARE(h.text(QStringLiteral("floatingNoticeText")),
                 BiometricAuthService::noSensorText());
        // The refused attempt must leave no trace in the setting, in the switch or in the row that
        // depends on the lock being on.
        QVERIFY(!f.controller->biometricUnlock());
        QVERIFY(!h.item(QStringLiteral("appLockRowSwitch"))->property("checked").toBool());
        QVERIFY(!h.shown(QStringLiteral("lockNowRow")));
        // The rows now say what the platform offers.
        QTRY_COMPARE(h.item(QStringLiteral("appLockRow"))->property("subtitle").toString(),
                     QStringLiteral("Not available on this computer"));
        // The lock is off and cannot be turned on, so the row takes no more clicks. A lock stored
        // as on is treated differently, see appLockFollowsThePlatform.
        QVERIFY(!h.item(QStringLiteral("appLockRow"))->isEnabled());
        QVERIFY(!h.shown(QStringLiteral("autoLockBlock")));

        // The notice sits over the lower rows until it goes.
        QTRY_VERIFY_WITH_TIMEOUT(!h.shown(QStringLiteral("floatingNoticeText")), 10000);
        QVERIFY(h.click(QStringLiteral("sensitiveActionsRow")));
        QTRY_VERIFY(f.controller->biometricSensitiveActions());
        // Clicks the switch itself instead of its row. The setting starts as on, so one click
        // turns it off.
        QVERIFY(h.click(QStringLiteral("keepSignedInRowSwitch")));
        QTRY_VERIFY(!f.controller->keepSignedIn());

        QVERIFY(h.click(QStringLiteral("appearanceGroupRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("themeModeSelector")));
        QVERIFY(h.click(QStringLiteral("themeModeSelector_dark")));
        QTRY_COMPARE(f.controller->themeModeName(), QStringLiteral("dark"));
        QVERIFY(h.click(QStringLiteral("appLocaleSelector_ar")));
        QTRY_COMPARE(f.controller->appLocale(), QStringLiteral("ar"));
        // The languages exclude each other: choosing one has to clear the other.
        QVERIFY(h.item(QStringLiteral("appLocaleSelector_ar"))->property("checked").toBool());
        QVERIFY(!h.item(QStringLiteral("appLocaleSelector_en"))->property("checked").toBool());
    }

    // A keyboard-only user: Tab reaches every row of the page in order, each showing its
    // focus ring; Enter opens Security, Space works each switch in it, Enter opens a sheet.
    void keyboardReachesEveryRow()
    {
        // The platform's check is there (the fake's), so the app lock's rows are offered.
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        // Key focus needs an active window, and the platform may take a moment to grant that.
        h.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // Space toggles, so the start values are pinned here: the first has to go from off to on,
        // the second from on to off.
        QVERIFY(!f.controller->biometricSensitiveActions());
        QVERIFY(f.controller->keepSignedIn());
        // The order is part of the test, since each row is searched for onward from the one
        // before. The reconnect row is among them because the phone is not connected; the rows
        // inside Security are left out because the group is still closed.
        QStringList rows{QStringLiteral("dndRowTap"), QStringLiteral("forwardingRowTap"), QStringLiteral("reconnectRowTap"),
                         QStringLiteral("activityRowTap"), QStringLiteral("phoneSettingsRowTap"),
                         QStringLiteral("securityGroupRowTap"), QStringLiteral("appearanceGroupRowTap"),
                         QStringLiteral("webAppRowTap"), QStringLiteral("supportRowTap"), QStringLiteral("privacyRowTap"),
                         QStringLiteral("termsRowTap"), QStringLiteral("signOutButton"), QStringLiteral("deleteAccountButton")};
        for (const QString& row : std::as_const(rows)) {
            // A row that is not reached gives null, so this is checked before the ring is looked
            // at.
            QQuickItem* focused = tabTo(h.window.get(), row, 4);
            QVERIFY2(focused, qPrintable(row));
            QVERIFY2(focusRingShown(focused), qPrintable(row));
        }

        // Back up to Security and open it with Enter.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("securityGroupRowTap"), 12, true));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(h.shown(QStringLiteral("twoFactorRow")));
        // From here the focus moves back and forth within the group: each search starts where the
        // last one ended, so moving a step changes the distance the next one has to cover.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("keepSignedInRowTap"), 10));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_VERIFY(!f.controller->keepSignedIn());
        QVERIFY(tabTo(h.window.get(), QStringLiteral("sensitiveActionsRowTap"), 2));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_VERIFY(f.controller->biometricSensitiveActions());
        // The app lock's switch takes Space like the others.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("appLockRowTap"), 12, true));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_VERIFY(f.controller->biometricUnlock());
        // Each auto-lock chip lies on the way; Space picks one.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("autoLock_5"), 6));
        // The chip is read back from the window as the item that has the focus now.
        QVERIFY(focusRingShown(h.window->activeFocusItem()));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(f.controller->autoLockMinutes(), 5);
        // Enter opens the two-step sheet.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("twoFactorRowTap"), 10));
        // This is the Enter key of the number pad, while Security was opened with the Return key
        // of the main block; both have to work.
        pressKey(h.window.get(), Qt::Key_Enter);
        // The sheet's state object, found by its type, is the sign that the sheet was made.
        QTRY_VERIFY(h.window->findChild<TwoFactorSheetState*>());
    }

    // The platform's layer offers no local check (Linux): nothing of the app lock claims a
    // sensor, no switch that cannot turn on is offered, and one stored as on can go off.
    void appLockFollowsThePlatform_data()
    {
        // The same missing check is tried with the lock stored as off and as on, because only the
        // second leaves the user something to do.
        QTest::addColumn<bool>("storedOn");
        QTest::newRow("off") << false;
        QTest::newRow("stored as on") << true;
    }
    void appLockFollowsThePlatform()
    {
        QFETCH(bool, storedOn);
        f.auth->supported = false;
        f.auth->canCheck = false;
        // Stored before initialize(), so the controller starts with the lock already on in the
        // second row.
        Preferences::store().setValue(QStringLiteral("quorvex_biometric_unlock"), storedOn);
        Timing::set(Delay::SplashMinimum, std::chrono::milliseconds(0));
        QCoro::waitFor(f.controller->initialize());
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        openSecurity();
        QCOMPARE(h.item(QStringLiteral("appLockRow"))->property("subtitle").toString(),
                 QStringLiteral("Not available on this computer"));
        // Neither the auto-lock choices nor the lock-now row appears, even when the lock is stored
        // as on.
        QVERIFY(!h.shown(QStringLiteral("autoLockBlock")));
        QVERIFY(!h.shown(QStringLiteral("lockNowRow")));
        // Off, the row is disabled, since it could not be turned on. On, it stays enabled, so that
        // the user can get rid of the setting.
        QCOMPARE(h.item(QStringLiteral("appLockRow"))->isEnabled(), storedOn);
        if (storedOn) {
            QVERIFY(h.click(QStringLiteral("appLockRow")));
            QTRY_VERIFY(!f.controller->biometricUnlock());
            // Once off, the row ends in the same disabled state as in the first data row: there is
            // no way back on.
            QTRY_VERIFY(!h.item(QStringLiteral("appLockRow"))->isEnabled());
        }
    }

    // Tries both ways out of the question, the button and Escape, before confirming.
    void signOutAsksFirst()
    {
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(h.click(QStringLiteral("signOutButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("signOutDialogText")));
        QVERIFY(h.click(QStringLiteral("signOutCancel")));
        QTRY_VERIFY(!h.shown(QStringLiteral("signOutDialogText")));
        QVERIFY(h.click(QStringLiteral("signOutButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("signOutDialogText")));
        QTest::keyClick(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h.shown(QStringLiteral("signOutDialogText")));
        QVERIFY(f.controller->user());
        // Counted after both ways out, so that the single request found at the end belongs to the
        // confirmed sign-out.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 0);

        QVERIFY(h.click(QStringLiteral("signOutButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("signOutConfirm")));
        QVERIFY(h.click(QStringLiteral("signOutConfirm")));
        // The user's removal and the request are waited for one after the other, without fixing
        // which of them happens first.
        QTRY_VERIFY(!f.controller->user());
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
        // A sign-out the user asked for leaves no notice, unlike a deletion, which leaves the
        // service's message.
        QVERIFY(!f.controller->sessionNotice());
    }

    void changePasswordOpensAfterTheCheck_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::newRow("refused") << false;
        QTest::newRow("passed") << true;
    }
    void changePasswordOpensAfterTheCheck()
    {
        QFETCH(bool, passes);
        // Comes before the sign-in, because it runs the controller's start-up.
        protect(passes);
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        openSecurity();
        QVERIFY(h.click(QStringLiteral("changePasswordRow")));
        // The whole list is compared, so the check must be asked for exactly once and with this
        // text.
        QTRY_COMPARE(f.auth->reasons, QStringList{QStringLiteral("Authenticate to change your Quorvex password")});
        if (passes) {
            QTRY_VERIFY(h.shown(QStringLiteral("savePassword")));
        } else {
            // Refused: no sheet after a later round trip and the frame after it.
            QVERIFY(f.roundTrip());
            QVERIFY(h.laidOut());
            QVERIFY(!h.item(QStringLiteral("savePassword")));
        }
    }

    void openersOfTheSecuritySheets()
    {
        signInAs(QStringLiteral("agent"));
        // An empty list is enough here: the sheet proves that it opened by showing its empty
        // state.
        f.service->on("GET", QStringLiteral("/api/auth/sessions"), Reply::json(Json{{"sessions", Json::array()}}));
        QVERIFY(h.show(f.controller, tab(true)));
        openSecurity();
        QVERIFY(h.click(QStringLiteral("twoFactorRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("start2faSetup")));
        QTest::keyClick(h.window.get(), Qt::Key_Escape);
        // The first sheet has to be gone before the next row is clicked.
        QTRY_VERIFY(!h.item(QStringLiteral("start2faSetup")));
        QVERIFY(h.click(QStringLiteral("devicesRow")));
        QTRY_VERIFY(h.shown(QStringLiteral("sessionsEmpty")));
    }

    void deletionIsRefusedWithoutTheCheck()
    {
        protect(false);
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(h.click(QStringLiteral("deleteAccountButton")));
        // The check comes before the dialog, so a refusal means that the password is not even
        // asked for.
        QTRY_COMPARE(f.auth->reasons, QStringList{QStringLiteral("Authenticate to permanently delete your Quorvex account")});
        QVERIFY(f.roundTrip());
        QVERIFY(h.laidOut());
        // The dialog never opened: its field is not in the window at all.
        QVERIFY(h.absent(QStringLiteral("deletePassword")));
    }

    // The warning goes with the company administrator alone; a super admin is an administrator too
    // but does not get it.
    void deletionConfirmations_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("companyWarning");
        QTest::newRow("agent") << "agent" << false;
        QTest::newRow("company admin") << "tenant_admin" << true;
        QTest::newRow("super admin") << "super_admin" << false;
    }
    void deletionConfirmations()
    {
        QFETCH(QString, role);
        QFETCH(bool, companyWarning);
        signInAs(role);
        // Planted so that the end of the test can prove its removal; without it, that check would
        // pass for a value that was never there.
        QCoro::waitFor(SecureStore::write(QStringLiteral("quorvex_biometric_creds"), QStringLiteral("{\"email\":\"x\"}")));
        QVERIFY(h.show(f.controller, tab(role == QLatin1String("agent"))));
        QVERIFY(h.click(QStringLiteral("deleteAccountButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("deletePassword")));
        QCOMPARE(h.shown(QStringLiteral("deleteCompanyWarning")), companyWarning);

        // An empty password: the controller's text under the field, nothing sent.
        QVERIFY(h.click(QStringLiteral("deleteConfirm")));
        QTRY_COMPARE(h.text(QStringLiteral("deletePasswordError")), QStringLiteral("Enter your password to confirm."));
        // The empty field is caught before the service is asked, which also makes the wrong
        // password below the first request in the log.
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/delete-account")), 0);

        // A wrong password: the service's text, the dialog stays for another try.
        f.service->on("POST", QStringLiteral("/api/auth/delete-account"),
                      Reply::held(Reply::json(403, Json::object())));
        // The blank at the end is deliberate: the request's body is compared with it further down.
        QVERIFY(h.type(QStringLiteral("deletePassword"), QStringLiteral("wrong pass ")));
        QVERIFY(h.click(QStringLiteral("deleteConfirm")));
        // The answer is held back so that the running state can be looked at: the changed text,
        // both buttons disabled and Escape without effect. Releasing it lets the request finish.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(h.text(QStringLiteral("deleteConfirm")), QStringLiteral("Deleting…"));
        QVERIFY(!h.enabled(QStringLiteral("deleteConfirm")));
        QVERIFY(!h.enabled(QStringLiteral("deleteCancel")));
        QTest::keyClick(h.window.get(), Qt::Key_Escape); // no way out while it runs
        QVERIFY(h.shown(QStringLiteral("deletePassword")));
        f.service->releaseHeld();
        QTRY_COMPARE(h.text(QStringLiteral("deletePasswordError")), QStringLiteral("Password is incorrect."));
        // The failure gives the button back for the next try.
        QVERIFY(h.enabled(QStringLiteral("deleteConfirm")));
        QCOMPARE(f.service->requestsTo("POST", QStringLiteral("/api/auth/delete-account"))[0].json(),
                 (Json{{"password", "wrong pass "}})); // as typed, untrimmed

        // The right one: deleted, signed out, and nothing of the account left on the device.
        f.service->on("POST", QStringLiteral("/api/auth/delete-account"),
                      Reply::json(Json{{"message", "Your account was deleted. Goodbye!"}}));
        QVERIFY(h.type(QStringLiteral("deletePassword"), QStringLiteral("Harbour-1987")));
        QVERIFY(h.click(QStringLiteral("deleteConfirm")));
        QTRY_VERIFY(!f.controller->user());
        QTRY_VERIFY(!h.shown(QStringLiteral("deletePassword")));
        // The message from the service's answer is kept as the session notice after the user is
        // gone.
        QCOMPARE(f.controller->sessionNotice().value_or(QString()), QStringLiteral("Your account was deleted. Goodbye!"));
        // The address must be gone from the controller and from the stored preferences; clearing
        // only the first would bring it back at the next start.
        QCOMPARE(f.controller->rememberedEmail(), QString());
        QVERIFY(!Preferences::store().contains(QStringLiteral("quorvex_remembered_email")));
        // This is the value written at the start of the test.
        QVERIFY(!storedValue(QStringLiteral("quorvex_biometric_creds")));
        QVERIFY(!storedValue(QStringLiteral("quorvex_user")));
    }

    // A password typed into a cancelled dialog must not be there when the dialog is opened again.
    void cancelledDeletionLeavesNothingBehind()
    {
        signInAs(QStringLiteral("agent"));
        QVERIFY(h.show(f.controller, tab(true)));
        QVERIFY(h.click(QStringLiteral("deleteAccountButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("deletePassword")));
        QVERIFY(h.type(QStringLiteral("deletePassword"), QStringLiteral("secret-pw-1")));
        QVERIFY(h.click(QStringLiteral("deleteCancel")));
        QTRY_VERIFY(!h.shown(QStringLiteral("deletePassword")));
        QVERIFY(h.click(QStringLiteral("deleteAccountButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("deletePassword")));
        // Read only after the dialog is shown a second time, since a closed dialog would prove
        // nothing about what the next one starts with.
        QCOMPARE(h.fieldText(QStringLiteral("deletePassword")), QString());
        QVERIFY(f.controller->user());
        QCOMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/delete-account")), 0);
    }
};

QUORVEX_TEST_MAIN(TestSettingsTab)
#include "tst_settings_tab.moc"
