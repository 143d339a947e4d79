// The lock screen's state over the real controller: what it shows of the user and of the
// remembered account, the unlock with its verifying flag and cancelled message, and
// sign-out.

#include "controller/controller_fixture.h"
#include "main/biometric_lock_overlay_state.h"
#include "services/preferences.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

// Qt Test runs init() and cleanup() around every data row too, so f is set up again for each row
// and a test must do its own boot, sign-in and lock.
class TestLockOverlayState : public QObject {
    Q_OBJECT

    ControllerFixture f;

    // Runs start-up to its end: waitFor blocks until initialize() is done. The zero splash minimum
    // must be set before that call, or start-up would be held back for the splash.
    void boot()
    {
        Timing::set(Delay::SplashMinimum, 0ms);
        QCoro::waitFor(f.controller->initialize());
    }
    // Counts the prompts whose reason contains the unlock text, so prompts asked for other
    // purposes are left out. It counts prompts asked, not prompts answered.
    int unlockPrompts() const { return int(f.auth->reasons.filter(QStringLiteral("Unlock Quorvex")).size()); }
    // Signed in and locked, with the prompt held up until the test answers it.
    void lockSignedIn()
    {
        boot();
        f.signIn(makeJwt(3600));
        // Set before an unlock is asked, so the prompt stays pending and a test can look at the
        // verifying state before it calls answerPrompt().
        f.auth->holdPrompts = true;
        f.controller->lockAppNow();
    }

private Q_SLOTS:
    void init() { f.setUp(this); }
    void cleanup()
    {
        // answerPrompt() returns false once no prompt is left, which ends the loop. Refusing what
        // is still pending has to come before tearDown().
        while (f.auth->answerPrompt(false)) {
        }
        f.tearDown();
    }

    void whatItShows_data()
    {
        // The first five columns are what goes in: the user's record and the stored preferences.
        // The last three are what the state must show, and QTEST looks them up by name. Without a
        // sign-in, userLogo and userTenant go unused.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userLogo");
        QTest::addColumn<QString>("userTenant");
        QTest::addColumn<QString>("rememberedEmail");
        QTest::addColumn<QString>("rememberedCompany");
        QTest::addColumn<QString>("signedInAs");
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<QString>("logoLabel");
        // The test body stores this same logo for every row, so even the row with no remembered
        // email or company expects it.
        const QString remembered = QStringLiteral("https://cdn.test/remembered.png");
        // Both sources are filled here, Northwind in the user's record and Old Co in the
        // preferences, and the signed-in user's values must win.
        QTest::newRow("the user's own") << true << "https://cdn.test/own.png" << "Northwind" << "old@sample.test" << "Old Co"
                                        << "Signed in as agent@sample.test" << "https://cdn.test/own.png" << "Northwind";
        // A sign-in that is not kept forgets the remembered account; the record names a
        // tenant of its own when the service sends none.
        QTest::newRow("user without logo or tenant") << true << "" << "" << "old@sample.test" << "Old Co"
                                                     << "Signed in as agent@sample.test" << "" << "Quorvex Enterprise";
        QTest::newRow("no user: remembered") << false << "" << "" << "old@sample.test" << "Old Co"
                                             << "Signed in as old@sample.test" << remembered << "Old Co";
        // An empty email gives the general sentence in place of "Signed in as", and an empty
        // company gives the label Quorvex.
        QTest::newRow("nothing known") << false << "" << "" << "" << ""
                                       << "Unlock your protected business phone workspace" << remembered << "Quorvex";
    }
    void whatItShows()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, userLogo);
        QFETCH(QString, userTenant);
        QFETCH(QString, rememberedEmail);
        QFETCH(QString, rememberedCompany);
        // The remembered account is stored and synced before boot(), so that it is there when the
        // controller starts.
        QSettings& prefs = Preferences::store();
        prefs.setValue(QStringLiteral("quorvex_remembered_email"), rememberedEmail);
        prefs.setValue(QStringLiteral("quorvex_remembered_company"), rememberedCompany);
        prefs.setValue(QStringLiteral("quorvex_remembered_logo_url"), QStringLiteral("https://cdn.test/remembered.png"));
        Preferences::sync();
        boot();
        if (signedIn) {
            Json user = sampleUser();
            // An empty column still sets the field, to an empty string, so the row without logo or
            // tenant tests blank values and not absent fields.
            user["logo_url"] = userLogo.toStdString();
            user["tenant_name"] = userTenant.toStdString();
            // Not kept: the remembered account stays as it was.
            f.signIn(makeJwt(3600), QStringLiteral("refresh-1"), false, user);
        }
        BiometricLockOverlayState state;
        state.setController(f.controller);
        QTEST(state.signedInAs(), "signedInAs");
        QTEST(state.logoUrl(), "logoUrl");
        QTEST(state.logoLabel(), "logoLabel");
        QCOMPARE(state.biometricLabel(), QStringLiteral("Touch ID"));
        QVERIFY(!state.face());
        QCOMPARE(state.unlockText(), QStringLiteral("Unlock with Touch ID"));
    }

    void followsTheController()
    {
        boot();
        BiometricLockOverlayState state;
        state.setController(f.controller);
        // Made after setController(), so a signal sent while the controller is being attached is
        // not taken for the sign-in's.
        QSignalSpy changed(&state, &BiometricLockOverlayState::changed);
        QCOMPARE(state.signedInAs(), QStringLiteral("Unlock your protected business phone workspace"));
        f.signIn(makeJwt(3600));
        // Checked with no wait, so the signal must have come by the time signIn() returns.
        QVERIFY(changed.count() > 0);
        QCOMPARE(state.signedInAs(), QStringLiteral("Signed in as agent@sample.test"));
    }

    void unlockIsAskedOnlyWhileShown()
    {
        boot();
        f.signIn(makeJwt(3600));
        BiometricLockOverlayState state;
        state.setController(f.controller);
        // Not locked: nothing to unlock.
        state.unlock();
        QCOMPARE(unlockPrompts(), 0);
        QVERIFY(!state.verifying());
    }

    void cancelledPromptShowsTheMessage()
    {
        lockSignedIn();
        BiometricLockOverlayState state;
        state.setController(f.controller);
        QSignalSpy changed(&state, &BiometricLockOverlayState::changed);
        state.unlock();
        // No wait here either: the prompt must be asked before unlock() returns.
        QCOMPARE(unlockPrompts(), 1);
        QVERIFY(state.verifying());
        QCOMPARE(state.unlockText(), QStringLiteral("Verifying…"));
        // A second press while the prompt is up, and sign-out, do nothing.
        state.unlock();
        state.signOut();
        QCOMPARE(unlockPrompts(), 1);
        QVERIFY(f.controller->user());

        QVERIFY(f.auth->answerPrompt(false));
        QTRY_VERIFY(!state.verifying());
        QCOMPARE(state.message(), QStringLiteral("Verification cancelled — tap Unlock to try Touch ID again."));
        QVERIFY(f.controller->appLocked());
        // At least one change for the start of verifying and one for its end.
        QVERIFY(changed.count() >= 2);

        // The next try clears the message while it runs; success unlocks.
        state.unlock();
        QVERIFY(state.message().isEmpty());
        QVERIFY(f.auth->answerPrompt(true));
        QTRY_VERIFY(!f.controller->appLocked());
    }

    void signOutKeepsTheLockFlag()
    {
        lockSignedIn();
        BiometricLockOverlayState state;
        state.setController(f.controller);
        state.signOut();
        // The user is gone as soon as signOut() returns, while the logout request may reach the
        // service later, so the last check waits for it.
        QVERIFY(!f.controller->user());
        QVERIFY(f.controller->appLocked());
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/auth/logout")), 1);
    }

    void answerAfterTheLockScreenWentChangesNothing()
    {
        lockSignedIn();
        auto state = std::make_unique<BiometricLockOverlayState>();
        state->setController(f.controller);
        state->unlock();
        QCOMPARE(unlockPrompts(), 1);
        // Destroys the state with its prompt still pending. The lock is the controller's, so the
        // answer below must still clear it.
        state.reset();
        QVERIFY(f.auth->answerPrompt(true));
        QTRY_VERIFY(!f.controller->appLocked());
    }
};

QUORVEX_TEST_MAIN(TestLockOverlayState)
#include "tst_lock_overlay_state.moc"
