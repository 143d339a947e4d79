// The biometric app lock and its settings, the auto-lock on return to the foreground,
// the lifecycle steps, deep links and the web application.

#include "controller/controller_fixture.h"
#include "services/realtime_socket_io.h"
#include "services/sip_engine.h"
#include "support/qml_harness.h"
#include "support/test_main.h"
#include "support/url_sink.h"

#include <QDesktopServices>
#include <QSignalSpy>

using namespace quorvex;
using namespace quorvex::testing;



// Drives a real QuorvexController through a fixture with a fake sensor, a fake SIP engine backend
// and a clock the tests move by hand. Most tests sign in, switch the biometric unlock on, send
// lifecycle states with the clock advanced between them, then read back the lock, the stored
// preferences and the recorded prompts. The deep link tests send a link in and check the waiting
// dial or code, the tab and the number of change signals. Order matters throughout: signal spies
// and cleared prompt lists must come after the setup steps, or the setup itself would be counted.
class TestControllerLock : public QObject {
    Q_OBJECT
private:
    // Shared by all tests. The controller takes its time from f.now, so adding seconds to it
    // stands in for real time spent in the background.
    ControllerFixture f;

    void signIn() { f.signIn(makeJwt(3600)); }

    // Biometric unlock on (prompt passed), the given auto-lock minutes.
    void enableAutoLock(int minutes)
    {
        const auto error = QCoro::waitFor(f.controller->setBiometricUnlock(true));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        f.controller->setAutoLockMinutes(minutes);
    }

    // Waits for the whole lifecycle task, so steps awaited on resume are done when this returns.
    // The parsed name is dereferenced unchecked, so pass only names the parser knows; unknown ones
    // go through the string overload, as in lifecycleFromItsName.
    void lifecycle(const char* state) { QCoro::waitFor(f.controller->handleAppLifecycleState(*appLifecycleStateFromName(QString::fromLatin1(state)))); }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as each plain test, so no row sees the state
    // left by the one before.
    void init()
    {
        f.setUp(this);
        Timing::set(Delay::SipConnectGuard, std::chrono::milliseconds(0));
    }
    void cleanup() { f.tearDown(); }

    void biometricUnlockSetting_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("prompts");
        // The prompt would pass here, so the refusal can only come from the missing sensor, and
        // the empty list shows that nobody was asked.
        QTest::newRow("no sensor") << false << true
                                   << BiometricAuthService::noSensorText() << false
                                   << QStringList{};
        QTest::newRow("refused") << true << false << "Touch ID verification was cancelled." << false
                                 << QStringList{"Confirm Touch ID to protect Quorvex"};
        QTest::newRow("passed") << true << true << "" << true << QStringList{"Confirm Touch ID to protect Quorvex"};
    }
    void biometricUnlockSetting()
    {
        QFETCH(bool, available);
        QFETCH(bool, passes);
        QFETCH(QString, result);
        QFETCH(bool, on);
        QFETCH(QStringList, prompts);
        f.auth->supported = available;
        f.auth->canCheck = available;
        f.auth->passes = passes;
        const auto answer = QCoro::waitFor(f.controller->setBiometricUnlock(true));
        // No error and an empty error text compare equal here; the "passed" row relies on that.
        QCOMPARE(answer.value_or(QString()), result);
        QCOMPARE(f.controller->biometricUnlock(), on);
        QCOMPARE(f.auth->reasons, prompts);
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_biometric_unlock")).toBool(), on);
        // A missing key also reads as false, so the value alone can't tell "never written" from
        // "stored as off". A refused or impossible switch-on must leave no key behind.
        QCOMPARE(Preferences::store().contains(QStringLiteral("quorvex_biometric_unlock")), on);
    }

    void turningUnlockOffUnlocksWithoutPrompt()
    {
        signIn();
        enableAutoLock(5);
        f.controller->lockAppNow();
        QVERIFY(f.controller->appLocked());
        f.auth->reasons.clear();
        // A prompt would now fail, so the unlock below can succeed only if none is needed.
        f.auth->passes = false;
        QVERIFY(!QCoro::waitFor(f.controller->setBiometricUnlock(false)));
        QVERIFY(!f.controller->biometricUnlock());
        QVERIFY(!f.controller->appLocked());
        QVERIFY(f.auth->reasons.isEmpty());
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_biometric_unlock")).toBool(), false);
    }

    // Neither direction prompts, and the first change emits exactly one signal.
    void sensitiveActionsSettingAsksNothing()
    {
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        f.controller->setBiometricSensitiveActions(true);
        QVERIFY(f.controller->biometricSensitiveActions());
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.auth->reasons.isEmpty());
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_biometric_sensitive")).toBool(), true);
        f.controller->setBiometricSensitiveActions(false);
        QCOMPARE(Preferences::store().value(QStringLiteral("quorvex_biometric_sensitive")).toBool(), false);
        QVERIFY(f.auth->reasons.isEmpty());
    }

    // The accepted range is 0 to 60: 90 is stored as 60 and -5 as 0, while 15 and the lower bound
    // 0 stay as given. The getter and the preference must agree.
    void autoLockMinutesClamped_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        QTest::newRow("90") << 90 << 60;
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("15") << 15 << 15;
        QTest::newRow("0") << 0 << 0;
    }
    void autoLockMinutesClamped()
    {
        QFETCH(int, given);
        QFETCH(int, stored);
        f.controller->setAutoLockMinutes(given);
        QCOMPARE(f.controller->autoLockMinutes(), stored);
        const QVariant pref = Preferences::store().value(QStringLiteral("quorvex_auto_lock_minutes"));
        QCOMPARE(pref.toInt(), stored);
    }

    void lockAppNowNeedsSignedInUser()
    {
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        // Signed out, this is a complete no-op: no lock and no change signal either.
        f.controller->lockAppNow();
        QVERIFY(!f.controller->appLocked());
        QCOMPARE(changed.count(), 0);
        signIn();
        // Locks whatever the biometric unlock setting says.
        QVERIFY(!f.controller->biometricUnlock());
        f.controller->lockAppNow();
        QVERIFY(f.controller->appLocked());
    }

    void unlockWithBiometrics_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::newRow("refused") << false;
        QTest::newRow("passed") << true;
    }
    void unlockWithBiometrics()
    {
        QFETCH(bool, passes);
        signIn();
        enableAutoLock(5);
        // Going to the background first gives backgroundedAt a value. A passed unlock must clear
        // it along with the lock; a refused one must keep both.
        lifecycle("paused");
        f.controller->lockAppNow();
        f.auth->reasons.clear();
        f.auth->passes = passes;
        QCOMPARE(QCoro::waitFor(f.controller->unlockWithBiometrics()), passes);
        QCOMPARE(f.auth->reasons, QStringList{QStringLiteral("Unlock Quorvex with Touch ID")});
        QCOMPARE(f.controller->appLocked(), !passes);
        QCOMPARE(f.controller->backgroundedAt().has_value(), !passes);
    }

    void autoLockOnReturn_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<bool>("unlockOn");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("locks");
        QTest::newRow("8 min away, 5 set") << 5 << 8 * 60 << true << true << true;
        // The limit is inclusive: 300 seconds away with 5 minutes set locks, 299 seconds in the
        // next row does not.
        QTest::newRow("exactly 5 min") << 5 << 5 * 60 << true << true << true;
        QTest::newRow("4:59 away") << 5 << 4 * 60 + 59 << true << true << false;
        // Zero turns the auto-lock off instead of locking at once, so even 600 minutes away leaves
        // the app open.
        QTest::newRow("never (0)") << 0 << 600 * 60 << true << true << false;
        QTest::newRow("biometric unlock off") << 1 << 60 * 60 << false << true << false;
        QTest::newRow("biometrics gone") << 1 << 60 * 60 << true << false << false;
    }
    void autoLockOnReturn()
    {
        QFETCH(int, minutes);
        QFETCH(int, awaySeconds);
        QFETCH(bool, unlockOn);
        QFETCH(bool, available);
        QFETCH(bool, locks);
        signIn();
        if (unlockOn)
            enableAutoLock(minutes);
        // The sensor has to vanish after the setting is on, because switching it on needs a
        // working sensor. The refresh makes the controller's side read the changed fake.
        if (!available) {
            f.auth->supported = false;
            f.auth->canCheck = false;
            QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        }
        lifecycle("paused");
        QCOMPARE(f.controller->backgroundedAt(), std::optional<QDateTime>(f.now));
        f.now = f.now.addSecs(awaySeconds);
        lifecycle("resumed");
        QCOMPARE(f.controller->appLocked(), locks);
        // The time is cleared on return whether or not the app locked, so an old absence can't
        // count towards the next one.
        QVERIFY(!f.controller->backgroundedAt());
    }

    void neverLocksDuringCall()
    {
        signIn();
        enableAutoLock(1);
        // A call rings in and is connected on the engine.
        FakeSipCall call(QStringLiteral("call-1"), sip::SipCallDirection::Incoming, QStringLiteral("1002"));
        sip::SipCallEvent ringing;
        ringing.state = sip::SipCallState::CallInitiation;
        // Reports the call straight to the engine's listener, which is enough to make it the
        // primary call. Three hours away against a limit of 1 minute would otherwise lock.
        f.sipUa->listener->callStateChanged(&call, ringing);
        QVERIFY(f.controller->sipEngine()->hasPrimaryCall());
        lifecycle("hidden");
        f.now = f.now.addSecs(3 * 3600);
        lifecycle("resumed");
        QVERIFY(!f.controller->appLocked());
    }

    // Paused at 0, hidden at 3 and resumed at 6 minutes: 6 reaches the limit of 5, so it locks. If
    // hiding restarted the count, only 3 minutes would be seen and the app would stay open. The
    // inactive step on the way back must not clear the time either.
    void pauseThenHideCountsFromPause()
    {
        signIn();
        enableAutoLock(5);
        lifecycle("paused");
        f.now = f.now.addSecs(3 * 60);
        lifecycle("hidden");
        f.now = f.now.addSecs(3 * 60);
        lifecycle("inactive");
        lifecycle("resumed");
        QVERIFY(f.controller->appLocked());
    }

    void resumeAfterInactiveRunsResumeSteps()
    {
        signIn();
        enableAutoLock(1);
        // The connection comes up asynchronously after sign-in. It must be up before it is
        // dropped, otherwise the final check could pass on the first connect instead of the one
        // made on resume.
        QTRY_VERIFY(f.controller->realtimeConnected());
        QCoro::waitFor(f.controller->realtimeSocket()->disconnect());
        QTRY_VERIFY(!f.controller->realtimeConnected());
        // A SIP account that is not registered when we come back.
        SipRegistrationConfig account;
        account.domain = QStringLiteral("pbx.sample.test");
        account.extension = QStringLiteral("1002");
        account.password = QStringLiteral("sip-secret");
        account.wssUrl = QStringLiteral("wss://pbx.sample.test/sip-ws");
        QCoro::waitFor(f.controller->sipEngine()->connectAndRegister(account));
        QCOMPARE(f.sipUa->starts.size(), 1);

        f.now = f.now.addSecs(3600);
        // Inactive alone doesn't count as going to the background, so an hour passes without a
        // lock although 1 minute is set. The resume steps must run all the same.
        lifecycle("inactive");
        lifecycle("resumed");
        QVERIFY(!f.controller->appLocked());
        QCOMPARE(f.sipUa->starts.size(), 2); // the engine's resume check reconnected
        QTRY_VERIFY(f.controller->realtimeConnected());
    }

    void lifecycleWhileSignedOutChangesNothing()
    {
        enableAutoLock(1);
        // Created after enableAutoLock so that only signals from the lifecycle calls are counted.
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        lifecycle("paused");
        QVERIFY(!f.controller->backgroundedAt());
        f.now = f.now.addSecs(3600);
        lifecycle("resumed");
        QVERIFY(!f.controller->appLocked());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.sipUa->starts.size(), 0);
    }

    void lifecycleFromItsName_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("backgrounded");
        QTest::newRow("paused") << "paused" << true;
        QTest::newRow("hidden") << "hidden" << true;
        QTest::newRow("inactive") << "inactive" << false;
        QTest::newRow("detached") << "detached" << false;
        QTest::newRow("unknown") << "sleeping" << false;
    }
    void lifecycleFromItsName()
    {
        QFETCH(QString, state);
        QFETCH(bool, backgrounded);
        signIn();
        // Uses the string overload, which must ignore an unknown name such as "sleeping". Nothing
        // is awaited, so the background time has to be recorded before the call returns.
        f.controller->handleAppLifecycleState(state);
        QCOMPARE(f.controller->backgroundedAt().has_value(), backgrounded);
    }

    void deepLinks_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("pendingDial");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pendingQr");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("notifications");
        const QString qr = QStringLiteral("quorvex://qr?t=abcdefghijklmnopqrstuvwx&h=127.0.0.1");
        // Dashes are dropped and the leading plus is kept. Signed in, the link also switches to
        // tab 1; signed out, the number is stored but the tab stays at 0.
        QTest::newRow("dial, signed in") << true << "tel:+1-555-0100" << "+15550100" << 1 << "" << "" << 1;
        QTest::newRow("dial, signed out") << false << "quorvex://dial?number=1002" << "1002" << 0 << "" << "" << 1;
        QTest::newRow("qr, signed out") << false << qr << "" << 0 << qr << "" << 1;
        // With a user signed in, the code is not kept for later: only the error is set, and the
        // session stays as it was.
        QTest::newRow("qr, signed in") << true << qr << "" << 0 << ""
                                       << "Sign out first to use a sign-in code." << 1;
        QTest::newRow("unknown, signed in") << true << "https://example.com/" << "" << 0 << "" << "" << 0;
        // Letters in the number make the whole link invalid; it is ignored without a signal, not
        // shortened to 555.
        QTest::newRow("unknown, signed out") << false << "tel:555abc" << "" << 0 << "" << "" << 0;
    }
    void deepLinks()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, link);
        QFETCH(QString, pendingDial);
        QFETCH(int, tab);
        QFETCH(QString, pendingQr);
        QFETCH(QString, error);
        QFETCH(int, notifications);
        if (signedIn)
            signIn();
        // Starts after signIn so its signals don't count. A handled link must emit once, even when
        // it changes both the number and the tab.
        QSignalSpy changed(f.controller, &QuorvexController::changed);
        QSignalSpy placed(f.controller->call(), &CallState::activeCallChanged);
        f.controller->handleDeepLink(link);
        QCOMPARE(changed.count(), notifications);
        // A dial link only waits to fill the number: no call starts.
        QCOMPARE(placed.count(), 0);
        QVERIFY(!f.controller->call()->activeCall());
        QCOMPARE(f.controller->pendingDial().value_or(QString()), pendingDial);
        QCOMPARE(f.controller->selectedTab(), tab);
        QCOMPARE(f.controller->pendingQr().value_or(QString()), pendingQr);
        QCOMPARE(f.controller->lastActionError().value_or(QString()), error);
        QCOMPARE(bool(f.controller->user()), signedIn);
    }

    // Taking the number while signed out returns an invalid QVariant and must not consume it.
    // After sign-in the same number, the user part of the SIP address, is handed over exactly
    // once.
    void dialLinkWaitsForSignIn()
    {
        f.controller->handleDeepLink(QStringLiteral("sip:1003@pbx.sample.test"));
        QVERIFY(!f.controller->takePendingDial().isValid()); // kept while signed out
        QCOMPARE(f.controller->pendingDial(), std::optional<QString>(QStringLiteral("1003")));
        signIn();
        QCOMPARE(f.controller->takePendingDial(), QVariant(QStringLiteral("1003")));
        QVERIFY(!f.controller->takePendingDial().isValid()); // handed over once
        QVERIFY(!f.controller->call()->activeCall());
    }

    // The dial link moves a signed-in user to another tab, so the check for tab 0 shows that
    // logout resets the selection as well as the number.
    void signOutDropsWaitingDial()
    {
        signIn();
        f.controller->handleDeepLink(QStringLiteral("tel:5550100"));
        QCoro::waitFor(f.controller->logout());
        QVERIFY(!f.controller->pendingDial());
        QCOMPARE(f.controller->selectedTab(), 0);
    }

    void webAppOpensInBrowser()
    {
        UrlSink sink;
        const QString scheme = f.service->baseUrl().scheme();
        // Sends URLs of this scheme to the sink's "open" slot, so no real browser starts during
        // the test.
        QDesktopServices::setUrlHandler(scheme, &sink, "open");
        const bool opened = f.controller->launchWebRtcPortal();
        // Must come before the checks: a failing QVERIFY returns at once, which would leave the
        // handler registered for a sink that no longer exists.
        QDesktopServices::unsetUrlHandler(scheme);
        QVERIFY(opened);
        QCOMPARE(sink.opened, QList<QUrl>{f.service->baseUrl()});
    }

    void biometricLabelAndFace_data()
    {
        QTest::addColumn<QList<BiometricKind>>("kinds");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("face");
        QTest::newRow("face") << QList<BiometricKind>{BiometricKind::Face} << "Face ID" << true;
        QTest::newRow("fingerprint") << QList<BiometricKind>{BiometricKind::Fingerprint} << "Touch ID" << false;
    }
    void biometricLabelAndFace()
    {
        QFETCH(QList<BiometricKind>, kinds);
        QFETCH(QString, label);
        QFETCH(bool, face);
        f.auth->kinds = kinds;
        QCoro::waitFor(f.controller->biometricAuth().refreshAvailability());
        QCOMPARE(f.controller->biometricLabel(), label);
        QCOMPARE(f.controller->biometricHasFace(), face);
        // Reads by name through the meta-object, the way QML does, so a missing or renamed
        // property is caught even if the getter works.
        QCOMPARE(f.controller->property("biometricLabel").toString(), label);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
QUORVEX_TEST_MAIN(TestControllerLock)
#include "tst_controller_lock.moc"
